// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/files/folder_listing_cache.h"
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
  for (char c : path) {
    if (IsControlByte(c)) return Fault{FaultKind::kBadFileName, std::string(path)};
  }
  DosPath parsed;
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
    parsed.base = PathBase::kDrive;
    parsed.drive = UpperAscii(rest[0]);
    rest.remove_prefix(2);
  }
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (component.empty() || component == ".") continue;
    parsed.components.push_back(component);
  }
  return parsed;
}

std::string DosPlaceText(const DosPath& parsed, size_t count) {
  std::string text;
  if (parsed.base == PathBase::kDrive) {
    text += parsed.drive;
    text += ':';
  }
  for (size_t i = 0; i < count && i < parsed.components.size(); ++i) {
    text += '\\';
    text += parsed.components[i];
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
  // The length of folder before each folder the walk went into, for "..".
  std::vector<size_t> entered;
  const size_t count = parsed.components.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string_view component = parsed.components[i];
    const bool last = i + 1 == count;
    if (component == "..") {
      if (!entered.empty()) {
        folder.resize(entered.back());
        entered.pop_back();
      }
      continue;
    }
    std::optional<std::string> entry = listings.Find(folder, component);
    if (last) {
      const bool exists = entry.has_value();
      return FolderPlace{std::move(folder), exists ? std::move(*entry) : std::string(component),
                         exists};
    }
    if (!entry) return Fault{FaultKind::kPathNotFound, std::string(dos_path)};
    entered.push_back(folder.size());
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += *entry;
    if (!listings.IsFolder(folder)) return Fault{FaultKind::kPathNotFound, std::string(dos_path)};
  }
  return FolderPlace{std::move(folder), ".", true};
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
