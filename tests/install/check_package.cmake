# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest: makes the Debian package from CONFIG into OUT and reads it
# back with DPKG_DEB.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G DEB --config ${CONFIG} -B ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB packages ${OUT}/zambbs_${VERSION}_*.deb)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack gave ${status} and ${count} packages:\n${out}\n${err}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${packages} Package Version Depends
  OUTPUT_VARIABLE fields RESULT_VARIABLE status)
foreach(expected "Package: zambbs" "Version: ${VERSION}" "libncursesw6" "libc6")
  string(FIND "${fields}" "${expected}" found)
  if(NOT status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "the package's fields lack '${expected}':\n${fields}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} --contents ${packages} OUTPUT_VARIABLE contents)
foreach(file
    ./usr/bin/zambbs
    ./usr/share/man/man1/zambbs.1
    ./usr/share/doc/zambbs/README.md
    ./usr/share/doc/zambbs/NOTICE
    ./usr/share/zambbs/layouts/enigma.cfg)
  string(FIND "${contents}" " ${file}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
