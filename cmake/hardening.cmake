# SPDX-License-Identifier: GPL-3.0-or-later
# Optimised builds are hardened as Debian builds its packages: buffer and
# format checks of the C library (_FORTIFY_SOURCE=2), stack protectors,
# a position-independent executable, and the relocations made read-only
# before main (full RELRO with -z now). Builds for the sanitizers and the
# fuzzers go without: their own instrumentation does the checking there.
#
# Every build but a Debug one also gets the stack clash protection and the
# control-flow protection (CET on x86) where the compiler takes them: the
# package's build (type None, the rest of its flags from dpkg-buildflags)
# too, since Debian 12's dpkg-buildflags does not give them.
include(CheckPIESupported)
include(CheckCXXCompilerFlag)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT ZAMBBS_SANITIZE AND NOT ZAMBBS_FUZZ)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
  set(protections "")
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZAMBBS_CXX_TAKES${flag}" takes)
    check_cxx_compiler_flag(${flag} ${takes})
    if(${takes})
      list(APPEND protections ${flag})
    endif()
  endforeach()
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${protections}>")
endif()
