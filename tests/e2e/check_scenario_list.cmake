# SPDX-License-Identifier: GPL-3.0-or-later
# Compares the scenarios the driver knows with the ones registered as tests,
# so that a new scenario cannot be left out of ctest unnoticed.
execute_process(COMMAND ${PYTHON} ${DRIVER} --list OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${DRIVER} --list failed")
endif()
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" listed "${listed}")
list(SORT listed)
set(registered ${REGISTERED})
list(SORT registered)
if(NOT "${listed}" STREQUAL "${registered}")
  message(FATAL_ERROR "driver scenarios: ${listed}\nregistered tests: ${registered}")
endif()
