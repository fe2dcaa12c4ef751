# SPDX-License-Identifier: GPL-3.0-or-later
# Optimised builds are hardened as Debian builds its packages: buffer and
# format checks of the C library (_FORTIFY_SOURCE=2), stack protectors,
# a position-independent executable, and the relocations made read-only
# before main (full RELRO with -z now). Builds for the sanitizers and the
# fuzzers go without: their own instrumentation does the checking there.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT ZAMBBS_SANITIZE AND NOT ZAMBBS_FUZZ)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
endif()
