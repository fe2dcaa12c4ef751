// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A DOS path on the host, as DOS resolves it: the path is split into its
// drive and its components ("." and empty components dropped), then walked
// one component at a time from the root of its drive. Each name is looked up
// in its folder without regard to ASCII case; a name on the way must be an
// existing folder ("Path not found"), and so must the name before a "..":
// "LIST.BBS\..\X" is no path, as under DOS. A ".." at the root stays there,
// so no path leaves its drive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_names.h"
#include "base/result.h"

namespace zambbs::host {

class FolderListingCache;

// The folder the program runs in is the root of the current drive, so a path
// without a drive letter starts there whether or not it begins with a
// separator.
enum class PathBase {
  kRunFolder,  // no drive letter
  kDrive,      // a drive letter and a colon
};

struct DosPath {
  PathBase base = PathBase::kRunFolder;
  // The drive letter in upper case.
  char drive = 0;
  // The text below the drive: its components, ".." included, separated by
  // "\" or "/"; a view into the text the path was parsed from.
  std::string_view rest;
};

// The components of a DOS path in turn, "." and empty ones passed over,
// without a copy of any: a path of millions of separators or names costs
// no memory of its own.
class DosComponents {
 public:
  explicit DosComponents(const DosPath& path);
  bool AtEnd() const { return !has_current_; }
  std::string_view Current() const { return current_; }
  // Whether Current is the path's last component.
  bool IsLast() const { return !has_next_; }
  void Next();

 private:
  // The next component in rest_ into next_.
  void Scan();

  std::string_view rest_;
  std::string_view current_;
  std::string_view next_;
  bool has_current_ = false;
  bool has_next_ = false;
};

// The components as a list, for the code that takes them so.
std::vector<std::string_view> ComponentsOf(const DosPath& path);
size_t CountComponents(const DosPath& path);

// "Bad file name" for a path holding a NUL byte, "Path/File access error"
// for one holding another control byte (below 32, or DEL), which no DOS
// name may hold; every other text parses.
Result<DosPath> ParseDosPath(std::string_view path);
// The same split of any text, control bytes and all, for telling what a
// path that was refused would have been.
DosPath SplitDosPath(std::string_view path);

// The DOS path as "X:\A\B" (or "\A\B" in the run folder) up to count
// components, for showing a place and comparing two.
std::string DosPlaceText(const DosPath& parsed, size_t count);

// Where a DOS path leads in a folder drive: the host folder that holds its
// last component and that component's name there (the entry's own name when
// the folder has one that matches, else the name as given). A path that
// names a folder itself ends in the name ".".
struct FolderPlace {
  std::string folder;
  std::string name;
  bool exists = false;
  // The folder as a DOS place ("C:\TEMP"), ".." applied: short however
  // the path was written.
  std::string dos_folder;
};

// The path's components walked from the host folder root through the
// listings. "Path not found" for dos_path when a name on the way is not an
// existing folder; "Bad file name" when the folder reached is longer than
// any host path can be.
Result<FolderPlace> WalkComponents(FolderListingCache& listings, std::string root,
                                   const DosPath& parsed, std::string_view dos_path);

// folder "/" name, for host paths.
std::string JoinHostPath(std::string_view folder, std::string_view name);

// The entry of folder named name: the exact name when it exists (a dangling
// symlink counts), else the first, in byte order, of the entries that equal it
// without regard to ASCII case. Nothing when there is none or the folder
// cannot be listed.
std::optional<std::string> FindEntry(const std::string& folder, std::string_view name);

}  // namespace zambbs::host
