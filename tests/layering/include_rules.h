// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layering of the source folders, as a rule over include lines: which
// folder (or room of host/) may include which, that host/ is the only code
// reaching the operating system, that only its disc room includes libcdio
// and only its terminal room curses, and that a header internal to a folder
// stays in it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zambbs::testing {

// The faults of one source file, each as "path:line: what is wrong". path is
// relative to the source root ("listing/catalog.cpp"); a file outside the
// layer folders has none. internal_headers gives, by path, the folder a
// header is internal to.
std::vector<std::string> IncludeFaults(
    std::string_view path, std::string_view text,
    const std::map<std::string, std::string>& internal_headers = {});

// The places where a source file closes a descriptor (close), unmaps a
// mapping (munmap) or closes a stdio stream (fclose) by hand, each as
// "path:line: what is wrong": only the owning types of host/files/unique_fd.h
// do the first two, through the seam of host/files/system_calls.cpp, and
// only host/terminal/unique_file.h the last. Comments are not looked at.
std::vector<std::string> HandClosedFaults(std::string_view path, std::string_view text);

// The header's folder when its text marks it internal to one ("// Internal to
// console/: ..." or "// Internal to host/files/: ..." on one of its first
// lines), else empty.
std::string InternalFolder(std::string_view header_text);

struct TreeCheck {
  int files = 0;
  // In path order.
  std::vector<std::string> faults;
};

// Every source file of the layer folders below root, checked, with the
// internal headers found there.
TreeCheck CheckTree(const std::string& root);

}  // namespace zambbs::testing
