# Installs the build into a fresh prefix, then runs the installed game from a folder that is neither
# the source nor the build, with no resource override: it must find its tables by itself.
# The prefix lies outside the build, whose data/ link would otherwise be found.
string(RANDOM LENGTH 12 suffix)
set(WORK_DIR /tmp/vardo-install-check-${suffix})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere ${WORK_DIR}/home)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(program vardo vardo-server)
  if(NOT EXISTS ${WORK_DIR}/prefix/bin/${program})
    message(FATAL_ERROR "${program} is not installed in PREFIX/bin")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=VARDO_RESOURCES VARDO_DATA_DIR=${WORK_DIR}/home
                        ${WORK_DIR}/prefix/bin/vardo --headless --new-world
                WORKING_DIRECTORY ${WORK_DIR}/elsewhere RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0 OR NOT out MATCHES "hash [0-9a-f]+")
  message(FATAL_ERROR "the installed vardo failed (${ran}): ${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
