# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest: makes the Debian package from CONFIG into OUT and reads it
# back with DPKG_DEB; with LINTIAN and HARDENING_CHECK given (an optimised
# build), lintian must find no error or warning in it and the binary must be
# hardened as Debian builds are.
file(REMOVE_RECURSE ${OUT})

# Without a maintainer there is no package, and cpack says how to give one.
execute_process(COMMAND ${CPACK} -G DEB --config ${CONFIG} -B ${OUT}/refused
  -D CPACK_DEBIAN_PACKAGE_MAINTAINER= -D CPACK_PACKAGE_CONTACT=
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB refused ${OUT}/refused/*.deb)
string(FIND "${out}${err}" "-DZAMBBS_PACKAGER=\"Name <address>\"" hint)
if(status EQUAL 0 OR refused OR hint EQUAL -1)
  message(FATAL_ERROR "cpack without a maintainer gave ${status} and '${refused}':\n${out}\n${err}")
endif()

set(maintainer "zambbs tests <packager@example.org>")
execute_process(COMMAND ${CPACK} -G DEB --config ${CONFIG} -B ${OUT}
  -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=${maintainer}" -D "CPACK_PACKAGE_CONTACT=${maintainer}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB packages ${OUT}/zambbs_${VERSION}_*.deb)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack gave ${status} and ${count} packages:\n${out}\n${err}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${packages} Package Version Maintainer Depends
  OUTPUT_VARIABLE fields RESULT_VARIABLE status)
foreach(expected "Package: zambbs" "Version: ${VERSION}" "Maintainer: ${maintainer}"
    "libncursesw6" "libc6")
  string(FIND "${fields}" "${expected}" found)
  if(NOT status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "the package's fields lack '${expected}':\n${fields}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} --contents ${packages} OUTPUT_VARIABLE contents)
foreach(file
    ./usr/bin/zambbs
    ./usr/share/man/man1/zambbs.1.gz
    ./usr/share/doc/zambbs/README.md
    ./usr/share/doc/zambbs/NOTICE
    ./usr/share/doc/zambbs/copyright
    ./usr/share/doc/zambbs/changelog.gz
    ./usr/share/zambbs/layouts/enigma.cfg)
  string(FIND "${contents}" " ${file}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
  endif()
endforeach()
# The copyright file points at the system's GPL instead.
string(FIND "${contents}" "/COPYING\n" found)
if(NOT found EQUAL -1)
  message(FATAL_ERROR "the package carries COPYING:\n${contents}")
endif()

if(LINTIAN)
  # Errors and warnings fail; of the informational tags, those that name a
  # fault of the package itself must not be there either.
  execute_process(COMMAND ${LINTIAN} --display-info --pedantic --fail-on error,warning
      ${packages}
    RESULT_VARIABLE status OUTPUT_VARIABLE tags ERROR_VARIABLE err)
  foreach(tag "^[EW]: " "hardening-no-" "binary-has-unneeded-section" "unstripped-binary"
      "manpage-not-compressed" "timestamped-gzip" "copyright")
    if(tags MATCHES "(^|\n)[^\n]*${tag}")
      message(FATAL_ERROR "lintian gave ${status}, and '${tag}':\n${tags}\n${err}")
    endif()
  endforeach()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian gave ${status}:\n${tags}\n${err}")
  endif()
endif()

if(HARDENING_CHECK)
  # As Debian 12 builds its packages: everything but the control flow
  # protection, which its compiler flags leave out.
  execute_process(COMMAND ${DPKG_DEB} -x ${packages} ${OUT}/unpacked RESULT_VARIABLE status)
  execute_process(COMMAND ${HARDENING_CHECK} --nocfprotection ${OUT}/unpacked/usr/bin/zambbs
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "hardening-check gave ${status}:\n${report}\n${err}")
  endif()
endif()
file(REMOVE_RECURSE ${OUT})
