// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first steps of mapping a DOS path onto the host: the path is split into
// its drive and its components, "." and empty components are dropped and ".."
// is applied; then each component is looked up in its folder without regard
// to ASCII case.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_names.h"
#include "base/result.h"

namespace zambbs::host {

// The folder the program runs in is the root of the current drive, so a path
// without a drive letter starts there whether or not it begins with a
// separator.
enum class PathBase {
  kRunFolder,  // no drive letter
  kDrive,      // a drive letter and a colon
};

struct DosPath {
  PathBase base = PathBase::kRunFolder;
  char drive = 0;
  // Below the root of the drive; a ".." at that root stays there, as DOS has
  // it, so no path leaves its drive.
  std::vector<std::string> components;
};

// "Bad file name" for a path holding a NUL byte; every other text parses.
Result<DosPath> ParseDosPath(std::string_view path);

// The entry of folder named name: the exact name when it exists (a dangling
// symlink counts), else the first, in byte order, of the entries that equal it
// without regard to ASCII case. Nothing when there is none or the folder
// cannot be listed.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder,
                                               std::string_view name);

}  // namespace zambbs::host
