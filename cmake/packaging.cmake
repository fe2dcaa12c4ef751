# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from what `cmake --install` puts in place:
#   cpack -G DEB            (in the build folder)
# The libraries the program links are found by dpkg-shlibdeps and become the
# package's dependencies.
set(CPACK_PACKAGE_NAME zambbs)
set(CPACK_PACKAGE_VENDOR "The zambbs developers")
set(CPACK_PACKAGE_CONTACT "The zambbs developers <zambbs@localhost>")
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
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build folder (and the tests in it) stays out of the source package.
set(CPACK_SOURCE_IGNORE_FILES "/build/;/demo/;/\\\\.git/")
include(CPack)
