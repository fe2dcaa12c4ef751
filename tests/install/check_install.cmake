# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest: installs the build into PREFIX and runs the installed program
# in WORK, with the sample disc made by MAKE_SAMPLE_DISC as drive D:, at the
# prompt, in batch mode and from a crontab line.
file(REMOVE_RECURSE ${PREFIX} ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file
    bin/zambbs
    share/man/man1/zambbs.1.gz
    share/doc/zambbs/README
    share/doc/zambbs/NOTICE
    share/doc/zambbs/COPYING
    share/zambbs/layouts/synchronet.cfg
    share/zambbs/layouts/wwiv.cfg
    share/zambbs/layouts/maximus.cfg
    share/zambbs/layouts/enigma.cfg
    share/zambbs/layouts/mfreq.cfg
    share/zambbs/layouts/mystic.cfg
    share/bash-completion/completions/zambbs
    share/doc/zambbs/examples/zambbs@.service
    share/doc/zambbs/examples/zambbs@.timer)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The README.md of the source is for those who build zambbs; the user's is
# the short README beside the manual page.
if(EXISTS ${PREFIX}/share/doc/zambbs/README.md)
  message(FATAL_ERROR "the developers' README is installed")
endif()
set(zambbs ${PREFIX}/bin/zambbs)

execute_process(COMMAND ${zambbs} --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
string(FIND "${version}" "zambbs ${VERSION}\nCopyright (C) " at)
if(NOT status EQUAL 0 OR NOT at EQUAL 0)
  message(FATAL_ERROR "--version gave ${status}: '${version}'")
endif()

file(MAKE_DIRECTORY ${WORK}/drives/C/TEMP)
execute_process(COMMAND ${MAKE_SAMPLE_DISC} ${WORK}/drives/D RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the sample disc could not be made")
endif()

# The Mystic layout, found among the installed layouts by its bare name.
file(WRITE ${WORK}/keys "mystic\r\r\r")
execute_process(COMMAND ${zambbs} -C ${WORK} INPUT_FILE ${WORK}/keys
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
file(READ ${WORK}/ZAMBBS.DAT settings)
# Lines 5 to 9, with their CR LF: SizeCol, DateCol, ShortDescCol 0, TitleCol
# and LongDescCol 14 (compared in hex, which keeps every byte).
file(READ ${WORK}/ZAMBBS.DAT settings_hex HEX)
string(FIND "${settings_hex}" "0d0a2030200d0a2030200d0a2030200d0a203134200d0a203134200d0a" mystic)
if(NOT status EQUAL 0 OR mystic EQUAL -1 OR NOT EXISTS ${WORK}/drives/C/TEMP/Business.BBS)
  message(FATAL_ERROR "the run with the Mystic layout gave ${status} (${errors}):\n${settings}")
endif()

# Batch mode on the settings just saved, stdin and all.
file(REMOVE_RECURSE ${WORK}/drives/C/TEMP)
file(MAKE_DIRECTORY ${WORK}/drives/C/TEMP)
execute_process(COMMAND ${zambbs} --batch -C ${WORK} INPUT_FILE /dev/null
  RESULT_VARIABLE status OUTPUT_VARIABLE screen ERROR_VARIABLE errors)
file(GLOB lists ${WORK}/drives/C/TEMP/*.BBS)
list(LENGTH lists count)
if(NOT status EQUAL 0 OR NOT count EQUAL 40 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "the batch run gave ${status} and ${count} lists (${errors}):\n${screen}")
endif()

# The nightly line of a crontab, with cron's bare environment and no stdin,
# twice into one log: each run adds the final screen without its blank rows
# and one summary line of when, what and where (the sample disc's 950
# entries).
file(REMOVE ${WORK}/zambbs.log)
foreach(night 1 2)
  execute_process(
    COMMAND sh -c "env -i PATH=/usr/bin:/bin \"$0\" -C \"$1\" --batch </dev/null >>\"$1/zambbs.log\" 2>&1"
      ${zambbs} ${WORK}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the cron line gave ${status}")
  endif()
endforeach()
file(READ ${WORK}/zambbs.log log)
set(stamp "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [+-][0-9][0-9][0-9][0-9]")
string(REGEX REPLACE "(^|\n)${stamp} " "\\1<time> " shown "${log}")
set(night_log
  "\n"
  "Thanks for using the ZAM BBS Utility Program!\n"
  "Gripes, comments, feedback, bugs?  See the README file for details.\n"
  "<time> zambbs: 39 lists, ALLFILES.BBS and ALLFILES.LST written, 950 entries, in C:\\TEMP (${WORK}/drives/C/TEMP)\n")
string(CONCAT expected ${night_log} ${night_log})
if(NOT shown STREQUAL expected)
  message(FATAL_ERROR "the cron log is not two runs' screens and summaries:\n${log}\nexpected:\n${expected}")
endif()

# The quiet line of the README's crontab adds nothing to a log, nor to the
# mail cron would send, when the run goes well.
execute_process(
  COMMAND sh -c "env -i PATH=/usr/bin:/bin \"$0\" -C \"$1\" --batch --quiet </dev/null >>\"$1/zambbs.log\" 2>&1"
    ${zambbs} ${WORK}
  RESULT_VARIABLE status)
file(READ ${WORK}/zambbs.log quiet_log)
if(NOT status EQUAL 0 OR NOT quiet_log STREQUAL log)
  message(FATAL_ERROR "the quiet cron line gave ${status} and wrote:\n${quiet_log}")
endif()
