# Every third-party dependency is found here once; libraries name what they may link.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network WebSockets Svg Concurrent DBus Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network DBus WebSockets)
find_package(Qt6Keychain REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3.0 REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)
# Patterns from a model run in RE2, whose matching time is linear in the text.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)

qcoro_enable_coroutines()

# SQLCipher through its C API; the key functions are declared only with SQLITE_HAS_CODEC.
add_library(corvane_sqlcipher INTERFACE)
target_link_libraries(corvane_sqlcipher INTERFACE PkgConfig::SQLCIPHER)
target_compile_definitions(corvane_sqlcipher INTERFACE SQLITE_HAS_CODEC)

# ONNX Runtime is loaded at run time; only its C header is needed to build.
add_library(corvane_onnxruntime_headers INTERFACE)
if(EXISTS "${CORVANE_ONNXRUNTIME_DIR}/include/onnxruntime_c_api.h")
  target_include_directories(corvane_onnxruntime_headers SYSTEM INTERFACE "${CORVANE_ONNXRUNTIME_DIR}/include")
else()
  message(FATAL_ERROR "ONNX Runtime header not found in ${CORVANE_ONNXRUNTIME_DIR}: run scripts/install-deps.sh")
endif()

if(CORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CORVANE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
