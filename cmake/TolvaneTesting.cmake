# Test support shared by every component.
#
#   tolvane_add_gtest(TARGET [OWN_PREFIX] [COST SECONDS] [ENVIRONMENT VAR=VALUE...])
#     Registers a GoogleTest program with CTest. Natively every test case is
#     its own CTest test. Cross-built, the program runs once under Wine through
#     the crosscompiling emulator (tools/wine-run.sh), after the fixture that
#     creates the build's Wine prefix and virtual display. OWN_PREFIX gives the
#     program a Wine prefix (and so a process list) of its own, for tests that
#     end processes by name while other tests run in parallel. COST is about
#     the seconds the cross-built run takes in the whole suite: CTest starts
#     the costliest first, and a build that has no timings of its own yet
#     (a fresh clone) knows them only from here; a long program started in
#     the second wave of a run adds its whole time to the run's. ENVIRONMENT
#     sets variables for the cross-built run (CMake 3.25's discovery of the
#     native test cases splits a list-valued property, so it is refused there).
#
#   tolvane_check_self_contained(TARGET)
#     A test that fails when a cross-built program imports anything but system
#     DLLs (registered in the release build too).

# The release build (TOLVANE_BUILD_TESTS off) builds no test program; it
# keeps only the checks of what it ships (self-contained, the package).
option(TOLVANE_BUILD_TESTS "Build and register the test programs" ON)

enable_testing()
include(GoogleTest)

set(TOLVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TOLVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

if(CMAKE_CROSSCOMPILING)
  set(TOLVANE_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
  set(TOLVANE_WINE_RUN ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVANE_WINE_RUN} ${TOLVANE_WINE_STATE})

  # tolvane_add_wine_fixture(NAME STATE_DIR): prefix and display for the tests requiring NAME.
  function(tolvane_add_wine_fixture name state)
    add_test(NAME ${name}.setup COMMAND ${TOLVANE_WINE_RUN} ${state} --setup)
    add_test(NAME ${name}.teardown COMMAND ${TOLVANE_WINE_RUN} ${state} --teardown)
    set_tests_properties(${name}.setup PROPERTIES FIXTURES_SETUP ${name} TIMEOUT 300 LABELS wine)
    set_tests_properties(${name}.teardown PROPERTIES FIXTURES_CLEANUP ${name} LABELS wine)
  endfunction()
  if(TOLVANE_BUILD_TESTS)
    tolvane_add_wine_fixture(wine ${TOLVANE_WINE_STATE})
  endif()
endif()

function(tolvane_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_PREFIX" "COST" "ENVIRONMENT")
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  if(NOT TOLVANE_BUILD_TESTS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING AND arg_OWN_PREFIX)
    set(state ${CMAKE_BINARY_DIR}/wine-${target})
    tolvane_add_wine_fixture(wine-${target} ${state})
    add_test(NAME ${target} COMMAND ${TOLVANE_WINE_RUN} ${state} $<TARGET_FILE:${target}> --gtest_color=no)
    set_tests_properties(${target} PROPERTIES
      FIXTURES_REQUIRED wine-${target} LABELS wine TIMEOUT 1200)
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${target} PROPERTIES
      FIXTURES_REQUIRED wine LABELS wine TIMEOUT 1200)
  else()
    if(arg_ENVIRONMENT)
      message(FATAL_ERROR "tolvane_add_gtest(${target}): ENVIRONMENT is for cross-built tests only")
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS native TIMEOUT 600)
    return()
  endif()
  if(arg_ENVIRONMENT)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_COST)
    set_tests_properties(${target} PROPERTIES COST ${arg_COST})
  endif()
endfunction()

function(tolvane_check_self_contained target)
  if(CMAKE_CROSSCOMPILING AND TOLVANE_OBJDUMP)
    add_test(NAME ${target}.self_contained
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${TOLVANE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${target}>
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckImports.cmake)
    set_tests_properties(${target}.self_contained PROPERTIES LABELS wine)
  endif()
endfunction()
