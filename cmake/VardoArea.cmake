# vardo_owner(<target>): notes whose code the target is (the folder it is made in), so the layout
# test can hold its links to the dependency table of ARCHITECTURE.md.
function(vardo_owner target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY VARDO_OWNED_TARGETS "${target}=${folder}")
endfunction()

# vardo_area(<name> DEPS <targets...>): the static library vardo_<name> from every source of the folder.
function(vardo_area name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/window/")
  # A subfolder with its own CMakeLists.txt is a library of its own.
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sublist IN LISTS sublists)
    get_filename_component(subdir ${sublist} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${subdir}/")
  endforeach()
  add_library(vardo_${name} STATIC ${sources})
  target_include_directories(vardo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vardo_${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  vardo_owner(vardo_${name})
endfunction()

# vardo_test_area(<name> [OPENS_WINDOWS] DEPS <targets...>): one GoogleTest executable per test
# folder, found by ctest. OPENS_WINDOWS: the tests open GL windows (see tests/SanitizerOptions.cpp).
function(vardo_test_area name)
  cmake_parse_arguments(ARG "OPENS_WINDOWS" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with its own CMakeLists.txt holds the tests of another area.
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sublist IN LISTS sublists)
    get_filename_component(subdir ${sublist} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${subdir}/")
  endforeach()
  add_executable(test_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/SanitizerOptions.cpp)
  if(ARG_OPENS_WINDOWS)
    target_compile_definitions(test_${name} PRIVATE VARDO_TEST_OPENS_WINDOWS)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  vardo_owner(test_${name})
  target_compile_definitions(test_${name} PRIVATE
    VARDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VARDO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VARDO_RESOURCES=${CMAKE_SOURCE_DIR}/data")
endfunction()

# vardo_bench(<name> SOURCES <files...> DEPS <targets...>): a Google Benchmark program (built, never run by ctest).
function(vardo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_${name} PRIVATE VARDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
