// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace zambbs::host {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

Result<DosPath> ParseDosPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return Fault{FaultKind::kBadFileName, std::string(path)};
  }
  DosPath parsed;
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
    parsed.base = PathBase::kDrive;
    parsed.drive = rest[0];
    rest.remove_prefix(2);
  }
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!parsed.components.empty()) parsed.components.pop_back();
      continue;
    }
    parsed.components.emplace_back(component);
  }
  return parsed;
}

std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder,
                                               std::string_view name) {
  std::filesystem::path exact = folder / std::string(name);
  struct stat info {};
  if (lstat(exact.c_str(), &info) == 0) return exact;

  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) names.emplace_back(entry->d_name);
  auto best =
      MatchName(names.begin(), names.end(), name,
                [](const std::string& entry_name) -> std::string_view { return entry_name; });
  if (best == names.end()) return std::nullopt;
  return folder / *best;
}

}  // namespace zambbs::host
