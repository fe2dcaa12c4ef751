# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest: configures SOURCE_DIR into a fresh BUILD_DIR with
# BUILD_TESTING=OFF and the test libraries barred from being found.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX}
    -DBUILD_TESTING=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure without the tests failed:\n${out}\n${err}")
endif()
foreach(test_target run_tests host_tests zambbs_test_fakes)
  if(EXISTS ${BUILD_DIR}/build.ninja)
    file(READ ${BUILD_DIR}/build.ninja rules)
    string(FIND "${rules}" "${test_target}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "the build without tests still has ${test_target}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${BUILD_DIR})
