# vardo_owner(<target>): notes whose code the target is (the folder it is made in), so the layout
# test can hold its links to the dependency table of docs/ARCHITECTURE.md.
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
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock vardo_test_main)
  # Each layer the program links puts its process-wide state back before every test.
  _vardo_link_closure(linked ${ARG_DEPS})
  foreach(layer IN LISTS VARDO_TEST_STATE_LAYERS)
    if(vardo_${layer} IN_LIST linked)
      target_link_libraries(test_${name} PRIVATE vardo_test_state_${layer})
    endif()
  endforeach()
  vardo_owner(test_${name})
  target_compile_definitions(test_${name} PRIVATE
    VARDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VARDO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(environment "VARDO_RESOURCES=${CMAKE_SOURCE_DIR}/data")
  # Tests write saves, settings and logs: into the build tree, never over the player's own.
  # (A property of its own: discovery passes each property a single value.)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}"
                       ENVIRONMENT_MODIFICATION "VARDO_DATA_DIR=set:${CMAKE_CURRENT_BINARY_DIR}/data-${name}")

  # The whole program once more in one process, in file order and shuffled under a fixed seed, so
  # that state one test leaves behind fails the suite. Named after the folder: tests/ui/window
  # gives ui.WindowWholeBinary and ui.WindowWholeBinaryShuffled.
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" parts "${folder}")
  list(POP_FRONT parts prefix)
  set(run "")
  foreach(part IN LISTS parts)
    string(SUBSTRING ${part} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${part} 1 -1 rest)
    string(APPEND run ${first}${rest})
  endforeach()
  foreach(order "" Shuffled)
    set(test ${prefix}.${run}WholeBinary${order})
    # A folder of its own: its pictures and temporary files do not meet those of the single runs.
    set(place ${CMAKE_CURRENT_BINARY_DIR}/${run}WholeBinary${order})
    file(MAKE_DIRECTORY ${place})
    set(arguments "")
    if(order)
      list(APPEND arguments --gtest_shuffle --gtest_random_seed=${VARDO_TEST_SHUFFLE_SEED})
    endif()
    add_test(NAME ${test} COMMAND test_${name} ${arguments} WORKING_DIRECTORY ${place})
    set_tests_properties(${test} PROPERTIES
                         ENVIRONMENT "${environment};TMPDIR=${place};VARDO_DATA_DIR=${place}/data"
                         TIMEOUT 1500)
  endforeach()
endfunction()

# The layers whose process-wide state the tests put back (tests/<layer>/support/).
set(VARDO_TEST_STATE_LAYERS engine model client online menu)
set(VARDO_TEST_SHUFFLE_SEED 39)

# Every target of ours that the given ones link, directly or through others.
function(_vardo_link_closure out)
  set(seen "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue target)
    if(NOT target MATCHES "^vardo_" OR NOT TARGET ${target} OR target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link)
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# vardo_bench(<name> SOURCES <files...> DEPS <targets...>): a Google Benchmark program (built, never run by ctest).
function(vardo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_${name} PRIVATE VARDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
