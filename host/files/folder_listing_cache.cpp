// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/folder_listing_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "base/ascii_names.h"
#include "host/files/dos_path.h"
#include "host/files/system_calls.h"
#include "host/signals/eintr.h"

namespace zambbs::host {

namespace {

using Entry = std::pair<std::string, std::string>;

bool ReadListing(int fd, std::vector<Entry>& entries) {
  std::vector<std::string> names;
  if (!ReadFolderNames(fd, names)) return false;
  entries.reserve(names.size());
  for (std::string& name : names) {
    std::string key = LowerAscii(name);
    entries.emplace_back(std::move(key), std::move(name));
  }
  std::sort(entries.begin(), entries.end());
  return true;
}

}  // namespace

bool ReadFolderNames(int fd, std::vector<std::string>& names) {
  alignas(dirent64) char buffer[32768];
  while (true) {
    const ssize_t got = RetryOnEintr([&] { return Sys().Getdents(fd, buffer, sizeof buffer); });
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      names.emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
}

const FolderListingCache::PathInfo& FolderListingCache::Info(const std::string& path) {
  auto [it, inserted] = paths_.try_emplace(path);
  if (inserted) {
    // A folder is opened to be told from the rest, and held from then on;
    // what is no folder fails the open (ENOTDIR) and is not opened.
    std::shared_ptr<HeldFolder> held = HeldFolder::Open(path);
    if (held) it->second = PathInfo{true, held->device, held->inode, std::move(held)};
  }
  return it->second;
}

std::shared_ptr<HeldFolder> FolderListingCache::Held(const std::string& path) {
  return Info(path).held;
}

bool FolderListingCache::IsFolder(const std::string& path) { return Info(path).is_folder; }

FolderListingCache::Listing* FolderListingCache::ListingOf(const std::string& folder) {
  const PathInfo& info = Info(folder);
  if (!info.is_folder) return nullptr;
  Listing& listing = listings_[{info.device, info.inode}];
  if (!listing.listed && !listing.unlistable) {
    // A folder held without read access cannot be listed (EBADF).
    if (ReadListing(info.held->fd.get(), listing.entries)) {
      listing.listed = true;
    } else {
      listing.entries.clear();
      listing.unlistable = true;
    }
  }
  return listing.listed ? &listing : nullptr;
}

FolderListingCache::Listing* FolderListingCache::ListedAlready(const std::string& folder) {
  const PathInfo& info = Info(folder);
  if (!info.is_folder) return nullptr;
  const auto found = listings_.find({info.device, info.inode});
  // A folder not listed yet will list its entries itself.
  if (found == listings_.end() || !found->second.listed) return nullptr;
  return &found->second;
}

std::optional<std::string> FolderListingCache::Find(const std::string& folder,
                                                    std::string_view name) {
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
  auto last = first;
  while (last != entries.end() && last->first == key) ++last;
  const auto found = MatchName(first, last, name,
                               [](const Entry& entry) -> std::string_view { return entry.second; });
  if (found == last) return std::nullopt;
  return found->second;
}

void FolderListingCache::Added(const std::string& folder, std::string_view name) {
  Listing* listing = ListedAlready(folder);
  if (listing == nullptr) return;
  std::vector<Entry>& entries = listing->entries;
  Entry entry{LowerAscii(name), std::string(name)};
  const auto at = std::lower_bound(entries.begin(), entries.end(), entry);
  if (at == entries.end() || *at != entry) entries.insert(at, std::move(entry));
}

void FolderListingCache::Removed(const std::string& folder, std::string_view name) {
  Listing* listing = ListedAlready(folder);
  if (listing == nullptr) return;
  std::vector<Entry>& entries = listing->entries;
  const Entry entry{LowerAscii(name), std::string(name)};
  const auto at = std::lower_bound(entries.begin(), entries.end(), entry);
  if (at != entries.end() && *at == entry) entries.erase(at);
}

std::vector<std::string> FolderListingCache::NamesWhere(
    const std::string& folder, const std::function<bool(std::string_view)>& wanted) {
  std::vector<std::string> names;
  if (const Listing* listing = ListingOf(folder)) {
    for (const Entry& entry : listing->entries) {
      if (wanted(entry.second)) names.push_back(entry.second);
    }
  }
  return names;
}

}  // namespace zambbs::host
