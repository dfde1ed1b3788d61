# corvane_library(<name> SOURCES ... LINKS ... [PUBLIC_LINKS ...])
#   One subsystem library, corvane_<name>, static and position-independent so it can be linked into
#   the application library and into tests. LINKS states everything it may use; a library that
#   is not listed cannot be reached.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(corvane_${name} STATIC ${ARG_SOURCES})
  target_include_directories(corvane_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(corvane_${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# corvane_test(<name> LABEL <subsystem> SOURCES ... LINKS ... [QT_APP | OWN_MAIN] [PROPERTIES ...])
#   A GoogleTest executable whose tests are discovered at test time and carry the subsystem's
#   label. QT_APP links the shared test main that creates a QApplication on the offscreen platform;
#   OWN_MAIN means the sources bring their own main (still linking the test support).
function(corvane_test name)
  cmake_parse_arguments(ARG "QT_APP;OWN_MAIN" "LABEL" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "corvane_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OWN_MAIN)
    set(main corvane_test_support)
  elseif(ARG_QT_APP)
    set(main corvane_test_main_qt)
  else()
    set(main corvane_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} ${main})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ${ARG_PROPERTIES})
endfunction()

# corvane_benchmark(<name> SOURCES ... LINKS ...): a Google Benchmark executable, never run by ctest.
# Every benchmark also joins the `benchmarks` target, which the release preset builds: some stand on
# the tests' support libraries (loopback servers, fixtures), so the tests are configured there too
# but only what the benchmarks need is built.
if(NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()
function(corvane_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark_main)
  add_dependencies(benchmarks ${name})
endfunction()
