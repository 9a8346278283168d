# Our own code compiles with warnings on; third-party headers are system headers.
add_library(zindle_warnings INTERFACE)
target_compile_options(zindle_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(ZINDLE_WERROR AND NOT ZINDLE_FUZZ)
  target_compile_options(zindle_warnings INTERFACE -Werror)
  # GCC 12 reports false -Wrestrict overlaps inside std::string at -O2 and above
  # (GCC bug 105329); keep them visible as warnings without failing optimised builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(zindle_warnings INTERFACE -Wno-error=restrict)
  endif()
endif()

# One static library per top-level source folder; every .cpp below it belongs to it.
function(zindle_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/src/main\\.cpp$")
  if(NOT sources)
    # A folder that holds only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE zindle_warnings)
endfunction()

# One GoogleTest executable per test folder; each test is its own CTest case.
function(zindle_tests name dir)
  cmake_parse_arguments(T "WITH_SUPPORT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(T_WITH_SUPPORT AND sources)
    # The shared harness (scripted player, scene builders) for tests of the whole game.
    file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
    list(APPEND sources ${support})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock zindle_warnings)
  target_compile_definitions(${name} PRIVATE
    ZINDLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZINDLE_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    ZINDLE_GENERATED_ASSETS_DIR="${ZINDLE_GENERATED_ASSETS_DIR}")
  # No test touches the desktop's keyring.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZINDLE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "ZINDLE_SECRET_SERVICE=set:off")
endfunction()

# bench/X.cpp becomes bench_X, built with Google Benchmark's main.
function(zindle_benchmarks dir)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    target_link_libraries(bench_${stem} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main SQLite::SQLite3)
    target_include_directories(bench_${stem} SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
    target_compile_definitions(bench_${stem} PRIVATE
      ZINDLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ZINDLE_GENERATED_ASSETS_DIR="${ZINDLE_GENERATED_ASSETS_DIR}")
  endforeach()
endfunction()

# fuzz/X.cpp becomes fuzz_X, a libFuzzer target; its seeds live in fuzz/corpus/X.
function(zindle_fuzzers dir)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(fuzz_${stem} ${src})
    target_link_libraries(fuzz_${stem} PRIVATE ${F_DEPS})
    target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
