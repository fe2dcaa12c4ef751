# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from what `cmake --install` puts in place:
#   cmake -DZAMBBS_PACKAGER="Name <address>" ...; cpack -G DEB   (in the build folder)
# The libraries the program links are found by dpkg-shlibdeps and become the
# package's dependencies.
set(CPACK_PACKAGE_NAME zambbs)
set(CPACK_PACKAGE_VENDOR "The zambbs developers")
# The maintainer the package names is whoever makes it; cpack refuses a
# Debian package without one (cmake/package_config.cmake).
set(ZAMBBS_PACKAGER "" CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
if(ZAMBBS_PACKAGER AND NOT ZAMBBS_PACKAGER MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "ZAMBBS_PACKAGER '${ZAMBBS_PACKAGER}' is not of the form \"Name <address>\"")
endif()
set(CPACK_PACKAGE_CONTACT "${ZAMBBS_PACKAGER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZAMBBS_PACKAGER}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_files.cmake)
set(CPACK_ZAMBBS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_program(ZAMBBS_GZIP gzip REQUIRED)
set(CPACK_ZAMBBS_GZIP ${ZAMBBS_GZIP})
set(CPACK_ZAMBBS_STRIP ${CMAKE_STRIP})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "zambbs reads the catalogue files of a shareware CD-ROM (39 categories of\n"
  "fixed 550-byte records) and writes one BBS file list per category, in\n"
  "columns designed on an 80x25 text screen, with combined listings of the\n"
  "whole disc. Layout files for the list importers of current BBS packages\n"
  "are included.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/NOTICE)
set(CPACK_GENERATOR DEB)
# Stripped by cmake/debian_files.cmake, as dh_strip does it.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build folder (and the tests in it) stays out of the source package.
set(CPACK_SOURCE_IGNORE_FILES "/build/;/demo/;/\\\\.git/")
include(CPack)
