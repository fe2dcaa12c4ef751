// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace zambbs::host {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

Result<DosPath> ParseDosPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return Fault{fault_text::kBadFileName, std::string(path)};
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

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder,
                                               std::string_view name) {
  std::filesystem::path exact = folder / std::string(name);
  struct stat info {};
  if (lstat(exact.c_str(), &info) == 0) return exact;

  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view entry_name(entry->d_name);
    if (!EqualsIgnoringAsciiCase(entry_name, name)) continue;
    // Byte order makes the choice among names that differ only by case the
    // same on every run, whatever order the folder lists them in.
    if (!best || entry_name < *best) best = std::string(entry_name);
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

}  // namespace zambbs::host
