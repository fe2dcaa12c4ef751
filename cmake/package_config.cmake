# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it makes a package: a Debian package names the one
# who made it, given when the build is configured (or to cpack with
# -D CPACK_DEBIAN_PACKAGE_MAINTAINER=...).
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    message(FATAL_ERROR "the Debian package needs its maintainer: configure with "
      "-DZAMBBS_PACKAGER=\"Name <address>\"")
  endif()
endif()
