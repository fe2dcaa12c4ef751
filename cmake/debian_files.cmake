# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the files are installed into its staging folder and
# before the package is made of them: what a Debian package carries beside
# the installation. The binary is stripped as dh_strip strips it; the
# documentation gains the machine-readable copyright (which points at the
# system's copy of the GPL, so COPYING is left out) and the changelog of
# this native package, compressed as lintian wants it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/zambbs")
set(binary "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/zambbs")

execute_process(
  COMMAND ${CPACK_ZAMBBS_STRIP} --remove-section=.comment --remove-section=.note
    --strip-unneeded ${binary}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_ZAMBBS_STRIP} could not strip ${binary}")
endif()

file(REMOVE "${doc}/COPYING")
file(COPY_FILE "${CPACK_ZAMBBS_SOURCE_DIR}/cmake/debian/copyright" "${doc}/copyright")

# The changelog's first entry is the version being packaged; its date is
# that of the build, or SOURCE_DATE_EPOCH for a reproducible one.
set(ZAMBBS_PACKAGER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
string(TIMESTAMP ZAMBBS_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ "${CPACK_ZAMBBS_SOURCE_DIR}/cmake/debian/changelog.in" changelog)
string(CONFIGURE "${changelog}" changelog @ONLY)
string(FIND "${changelog}" "zambbs (${CPACK_PACKAGE_VERSION}) " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the first entry of cmake/debian/changelog.in is not version "
    "${CPACK_PACKAGE_VERSION}: add an entry for it")
endif()
file(WRITE "${doc}/changelog" "${changelog}")
execute_process(COMMAND ${CPACK_ZAMBBS_GZIP} -9nf "${doc}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_ZAMBBS_GZIP} could not compress ${doc}/changelog")
endif()
