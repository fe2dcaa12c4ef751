// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders a run looks into, each listed once and kept for the run: a DOS
// path's components are matched against the listing instead of with a look-up
// of their own (a stat of the exact name, then a listing of the whole folder
// when it is missing), which on a small disc was most of the run's system
// calls. The rules are FindEntry's: the exact name when the folder holds it,
// else the first, in byte order, of its entries that equal the name without
// regard to ASCII case.
//
// The listings follow what the program itself makes: every file it creates,
// and every file it renames into place, is added to its folder's listing.
// Its own temporary files are left out; they begin with a point, and no name
// the program looks up does. A folder is known by its device and inode, so
// that two paths to it (through a symlink) share one listing. A folder that
// cannot be listed is looked up as FindEntry looks it up, every time.
//
// Each folder is opened once, and the descriptor is held for the run: it is
// listed through it, and the files of the folder are opened, made, renamed
// and removed relative to it (host/files/held_folder.h).

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/files/held_folder.h"

namespace zambbs::host {

// The names of the open folder fd (from its start), "." and ".." among them;
// false when it cannot be read.
bool ReadFolderNames(int fd, std::vector<std::string>& names);

class FolderListingCache {
 public:
  // As FindEntry(folder, name): the name of the entry found.
  std::optional<std::string> Find(const std::string& folder, std::string_view name);
  // Whether path is a folder, symlinks followed; asked of the system once.
  bool IsFolder(const std::string& path);
  // The folder at path, held: opened at the first question about it.
  // Nothing when it is no folder or cannot be opened.
  std::shared_ptr<HeldFolder> Held(const std::string& path);
  // The program made an entry called name in folder, or removed one.
  void Added(const std::string& folder, std::string_view name);
  void Removed(const std::string& folder, std::string_view name);
  // The names in folder's listing for which wanted is true (nothing for a
  // folder that cannot be listed).
  std::vector<std::string> NamesWhere(const std::string& folder,
                                      const std::function<bool(std::string_view)>& wanted);

 private:
  struct PathInfo {
    bool is_folder = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<HeldFolder> held;
  };
  struct Listing {
    bool listed = false;
    bool unlistable = false;
    // (the name with A to Z as a to z, the name), sorted: the entries that
    // equal a name without regard to case are together, in byte order.
    std::vector<std::pair<std::string, std::string>> entries;
  };

  const PathInfo& Info(const std::string& path);
  // The listing of a folder, read at the first call; nullptr for a path
  // that is no folder.
  Listing* ListingOf(const std::string& folder);
  // The listing of a folder when it has been read already.
  Listing* ListedAlready(const std::string& folder);

  std::map<std::string, PathInfo> paths_;
  std::map<std::pair<dev_t, ino_t>, Listing> listings_;
};

}  // namespace zambbs::host
