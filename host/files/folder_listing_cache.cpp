// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/folder_listing_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "host/files/dos_path.h"

namespace zambbs::host {

namespace {

namespace fs = std::filesystem;

using Entry = std::pair<std::string, std::string>;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool ReadListing(const fs::path& folder, std::vector<Entry>& entries) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view name(entry->d_name);
    // The folded name comes first in the pair, so "Data.TXT" is kept as ("data.txt", "Data.TXT").
    entries.emplace_back(LowerAscii(name), std::string(name));
  }
  // Find and Added search by halves and depend on this order: folded name first, then the name
  // itself in byte order.
  std::sort(entries.begin(), entries.end());
  return true;
}

}  // namespace

const FolderListingCache::PathInfo& FolderListingCache::Info(const fs::path& path) {
  auto [it, inserted] = paths_.try_emplace(path.native());
  struct stat info {};
  // Only a path not seen before is asked about. When stat fails, the default entry stays, so the
  // path counts as no folder from then on.
  if (inserted && stat(path.c_str(), &info) == 0) {
    it->second = PathInfo{S_ISDIR(info.st_mode), info.st_dev, info.st_ino};
  }
  return it->second;
}

bool FolderListingCache::IsFolder(const fs::path& path) { return Info(path).is_folder; }

FolderListingCache::Listing* FolderListingCache::ListingOf(const fs::path& folder) {
  const PathInfo& info = Info(folder);
  if (!info.is_folder) return nullptr;
  // The key is the device and inode that stat found behind any symlink, so several paths to one
  // folder reach the same listing.
  Listing& listing = listings_[{info.device, info.inode}];
  // The two flags let the folder be read at most once, whether that succeeds or fails.
  if (!listing.listed && !listing.unlistable) {
    if (ReadListing(folder, listing.entries)) {
      listing.listed = true;
    } else {
      listing.entries.clear();
      listing.unlistable = true;
    }
  }
  return listing.listed ? &listing : nullptr;
}

std::optional<fs::path> FolderListingCache::Find(const fs::path& folder, std::string_view name) {
  // What is not one entry's name (no DOS path's component is) is looked up
  // as it stands.
  const bool entry_name =
      !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
  const Listing* listing = entry_name ? ListingOf(folder) : nullptr;
  if (listing == nullptr) return FindEntry(folder, name);
  const std::string key = LowerAscii(name);
  const auto& entries = listing->entries;
  // The entries equal to name without regard to case are the ones of its
  // folded key.
  const auto first = std::lower_bound(entries.begin(), entries.end(), Entry{key, std::string()});
  // The empty name in the search key sorts before every real one, so first is the start of the run
  // of equal keys. For "ReadMe" the run may hold "README" and "readme"; neither is exact, so
  // "README", first in byte order, is taken.
  auto last = first;
  while (last != entries.end() && last->first == key) ++last;
  const auto found = MatchName(first, last, name,
                               [](const Entry& entry) -> std::string_view { return entry.second; });
  if (found == last) return std::nullopt;
  return folder / found->second;
}

void FolderListingCache::Added(const fs::path& folder, std::string_view name) {
  const PathInfo& info = Info(folder);
  if (!info.is_folder) return;
  // A plain find, unlike the indexing in ListingOf, does not create an empty listing for a folder
  // that has not been read.
  const auto found = listings_.find({info.device, info.inode});
  // A folder not listed yet will list the entry itself.
  if (found == listings_.end() || !found->second.listed) return;
  std::vector<Entry>& entries = found->second.entries;
  Entry entry{LowerAscii(name), std::string(name)};
  const auto at = std::lower_bound(entries.begin(), entries.end(), entry);
  // Inserting at the lower bound keeps the entries sorted, and a name already listed, such as a
  // file created over an old one, is not added twice.
  if (at == entries.end() || *at != entry) entries.insert(at, std::move(entry));
}

}  // namespace zambbs::host
