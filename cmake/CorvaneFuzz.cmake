# Fuzzing. The fuzz build (preset "fuzz", clang, CORVANE_FUZZ=ON) compiles everything with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage, and links each target as
# a libFuzzer binary. The ordinary build turns each target into a CTest test that runs its entry
# function once over every file of the committed corpus, so the seeds and every input that ever
# crashed a parser are replayed without clang.
option(CORVANE_FUZZ "Build the libFuzzer targets with sanitizers (clang only)" OFF)

if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang: configure with the fuzz preset")
  endif()
  # clang 14's function check trips over coroutine frames, so it stays off.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # One line per target, "name corpus-folder", for scripts/fuzz.sh.
  set(CORVANE_FUZZ_TARGET_LIST "${CMAKE_BINARY_DIR}/fuzz_targets.txt")
  file(WRITE "${CORVANE_FUZZ_TARGET_LIST}" "")
endif()

# corvane_fuzz_target(<name> LABEL <subsystem> SOURCES ... LINKS ... CORPUS <folder>)
#   SOURCES define LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize when the target needs set-up,
#   such as a QGuiApplication). Under CORVANE_FUZZ: the executable fuzz_<name> in bin/fuzz.
#   Otherwise: the replay test fuzz_<name>_corpus with the subsystem's label.
function(corvane_fuzz_target name)
  cmake_parse_arguments(ARG "" "LABEL;CORPUS" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_LABEL OR NOT ARG_CORPUS)
    message(FATAL_ERROR "corvane_fuzz_target(${name}) needs a LABEL and a CORPUS")
  endif()
  get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE)
  if(CORVANE_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINKS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin/fuzz")
    file(APPEND "${CORVANE_FUZZ_TARGET_LIST}" "${name} ${corpus}\n")
  elseif(CORVANE_BUILD_TESTS)
    add_executable(fuzz_${name}_replay ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/fuzz/support/corpus_replay_main.cpp")
    target_link_libraries(fuzz_${name}_replay PRIVATE ${ARG_LINKS})
    add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name}_replay "${corpus}")
    set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS ${ARG_LABEL})
  endif()
endfunction()
