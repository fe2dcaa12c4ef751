// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/dos_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include "host/files/folder_listing_cache.h"
#include "host/files/posix_files.h"
#include "host/files/system_calls.h"
#include "host/files/unique_fd.h"
#include "host/signals/eintr.h"

namespace zambbs::host {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

}  // namespace

Result<DosPath> ParseDosPath(std::string_view path) {
  // A NUL ends the name itself; any other control byte makes a name that
  // no file of the run may have, refused as DOS refuses a name it cannot
  // reach, before it becomes a host name.
  for (char c : path) {
    if (c == '\0') return Fault{FaultKind::kBadFileName, std::string(path)};
  }
  for (char c : path) {
    if (IsControlByte(c)) return Fault{FaultKind::kPathFileAccessError, std::string(path)};
  }
  return SplitDosPath(path);
}

DosPath SplitDosPath(std::string_view path) {
  DosPath parsed;
  parsed.rest = path;
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    parsed.base = PathBase::kDrive;
    parsed.drive = UpperAscii(path[0]);
    parsed.rest.remove_prefix(2);
  }
  return parsed;
}

DosComponents::DosComponents(const DosPath& path) : rest_(path.rest) {
  Scan();
  Next();
}

void DosComponents::Scan() {
  has_next_ = false;
  while (!rest_.empty()) {
    size_t end = 0;
    while (end < rest_.size() && !IsSeparator(rest_[end])) ++end;
    const std::string_view component = rest_.substr(0, end);
    rest_.remove_prefix(end < rest_.size() ? end + 1 : end);
    if (component.empty() || component == ".") continue;
    next_ = component;
    has_next_ = true;
    return;
  }
}

void DosComponents::Next() {
  has_current_ = has_next_;
  current_ = next_;
  if (has_current_) Scan();
}

std::vector<std::string_view> ComponentsOf(const DosPath& path) {
  std::vector<std::string_view> components;
  for (DosComponents it(path); !it.AtEnd(); it.Next()) components.push_back(it.Current());
  return components;
}

size_t CountComponents(const DosPath& path) {
  size_t count = 0;
  for (DosComponents it(path); !it.AtEnd(); it.Next()) ++count;
  return count;
}

std::string DosPlaceText(const DosPath& parsed, size_t count) {
  std::string text;
  if (parsed.base == PathBase::kDrive) {
    text += parsed.drive;
    text += ':';
  }
  size_t i = 0;
  for (DosComponents it(parsed); !it.AtEnd() && i < count; it.Next(), ++i) {
    text += '\\';
    text += it.Current();
  }
  return text;
}

std::string JoinHostPath(std::string_view folder, std::string_view name) {
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined += folder;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

Result<FolderPlace> WalkComponents(FolderListingCache& listings, std::string root,
                                   const DosPath& parsed, std::string_view dos_path) {
  std::string folder = std::move(root);
  std::string dos_folder = DosPlaceText(parsed, 0);
  // The lengths of folder and dos_folder before each folder the walk went
  // into, for "..".
  std::vector<std::pair<size_t, size_t>> entered;
  for (DosComponents it(parsed); !it.AtEnd(); it.Next()) {
    const std::string_view component = it.Current();
    if (component == "..") {
      if (!entered.empty()) {
        folder.resize(entered.back().first);
        dos_folder.resize(entered.back().second);
        entered.pop_back();
      }
      continue;
    }
    // A name longer than the host takes names no file (the open would say
    // so); it is not copied into the place, nor whole into the fault.
    if (it.IsLast() && component.size() > NAME_MAX) {
      return Fault{FaultKind::kBadFileName, PathForFaults(dos_path)};
    }
    std::optional<std::string> entry = listings.Find(folder, component);
    if (it.IsLast()) {
      const bool exists = entry.has_value();
      return FolderPlace{std::move(folder), exists ? std::move(*entry) : std::string(component),
                         exists, std::move(dos_folder)};
    }
    if (!entry) return Fault{FaultKind::kPathNotFound, std::string(dos_path)};
    entered.emplace_back(folder.size(), dos_folder.size());
    dos_folder += '\\';
    dos_folder += component;
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += *entry;
    // A folder linked to itself would let a long path build a host path
    // without end; none longer than the host takes is looked into.
    if (folder.size() >= PATH_MAX) return Fault{FaultKind::kBadFileName, std::string(dos_path)};
    if (!listings.IsFolder(folder)) return Fault{FaultKind::kPathNotFound, std::string(dos_path)};
  }
  return FolderPlace{std::move(folder), ".", true, std::move(dos_folder)};
}

std::optional<std::string> FindEntry(const std::string& folder, std::string_view name) {
  struct stat info {};
  if (Sys().Fstatat(AT_FDCWD, JoinHostPath(folder, name).c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
      0) {
    return std::string(name);
  }
  UniqueFd dir(RetryOnEintr([&] {
    return Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK, 0);
  }));
  std::vector<std::string> names;
  if (!dir.valid() || !ReadFolderNames(dir.get(), names)) return std::nullopt;
  auto best =
      MatchName(names.begin(), names.end(), name,
                [](const std::string& entry_name) -> std::string_view { return entry_name; });
  if (best == names.end()) return std::nullopt;
  return *best;
}

}  // namespace zambbs::host
