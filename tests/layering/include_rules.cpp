// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/layering/include_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace zambbs::testing {

namespace {

namespace fs = std::filesystem;

// Each layer and the folders it may include from, its own among them: base
// at the bottom, then console, listing, the screens and the run; host beside
// them on top of console. host/ is built of rooms, each a folder of its own
// with its own rule, and the wiring in host/ itself on top of them: signals
// at the bottom, files above them, discs above files, the terminal beside.
const std::map<std::string, std::set<std::string>>& AllowedFolders() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"base", {"base"}},
      {"console", {"console", "base"}},
      {"listing", {"listing", "console", "base"}},
      {"screens", {"screens", "listing", "console", "base"}},
      {"run", {"run", "screens", "listing", "console", "base"}},
      {"host",
       {"host", "host/signals", "host/files", "host/disc", "host/terminal", "console", "base"}},
      {"host/signals", {"host/signals", "base"}},
      {"host/files", {"host/files", "host/signals", "base"}},
      {"host/disc", {"host/disc", "host/files", "host/signals", "base"}},
      {"host/terminal", {"host/terminal", "host/signals", "console", "base"}},
  };
  return allowed;
}

// The run's main builds the host and hands it to the run.
bool MayIncludeHost(std::string_view path) { return path == "run/main.cpp"; }

// The layers that must not reach the operating system or the terminal
// library. Standard C++ headers have no ".h"; system, POSIX and library
// headers do. The SSE2 intrinsics are the compiler's, not the system's.
bool IsPure(const std::string& layer) {
  return layer == "base" || layer == "console" || layer == "listing" || layer == "screens";
}
bool IsCompilerHeader(const std::string& name) { return name == "emmintrin.h"; }

// The one room that may include a library's headers: libcdio and
// libiso9660 are the disc room's, the curses headers the terminal room's.
std::string RoomOfLibraryHeader(const std::string& name) {
  if (name.starts_with("cdio/")) return "host/disc";
  if (name.starts_with("ncurses") || name == "curses.h" || name == "term.h") {
    return "host/terminal";
  }
  return {};
}

// The folder with a rule that holds path: the deepest one, so that
// "host/files/dos_path.h" is in host/files and "host/host.h" in host.
std::string FolderOf(std::string_view path) {
  std::string folder;
  for (size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    const std::string prefix(path.substr(0, slash));
    if (AllowedFolders().count(prefix) != 0) folder = prefix;
  }
  if (folder.empty()) {
    const size_t slash = path.find('/');
    if (slash != std::string_view::npos) folder = path.substr(0, slash);
  }
  return folder;
}

// A set iterates in sorted order, so the message for run reads "console, listing, run, screens"
// and not in the order of the table.
std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Include {
  int line = 0;
  bool angled = false;
  std::string name;
};

std::vector<Include> IncludesOf(std::string_view text) {
  // Group 1 is the opening mark, group 2 the name. The anchor allows only white space before the
  // #, so an include behind // is not matched; whatever follows the closing mark is ignored.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> includes;
  std::istringstream lines{std::string(text)};
  std::string line;
  // Lines without an include are counted too, so the number is the line's place in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::smatch match;
    if (std::regex_search(line, match, kInclude)) {
      includes.push_back({number, match[1] == "<", match[2]});
    }
  }
  return includes;
}

}  // namespace

std::vector<std::string> IncludeFaults(std::string_view path, std::string_view text,
                                       const std::map<std::string, std::string>& internal) {
  std::vector<std::string> faults;
  const std::string layer = FolderOf(path);
  const auto rule = AllowedFolders().find(layer);
  if (rule == AllowedFolders().end()) return faults;
  const std::string where = std::string(path) + ":";
  for (const Include& include : IncludesOf(text)) {
    const std::string at = where + std::to_string(include.line) + ": ";
    if (include.angled) {
      if (IsPure(layer) && include.name.ends_with(".h") && !IsCompilerHeader(include.name)) {
        faults.push_back(at + layer + " may not include the system header <" + include.name +
                         ">; only host/ reaches the operating system");
        continue;
      }
      const std::string room = RoomOfLibraryHeader(include.name);
      if (!room.empty() && room != layer) {
        faults.push_back(at + layer + " may not include <" + include.name + ">; only " + room +
                         "/ does");
      }
      continue;
    }
    const std::string folder = FolderOf(include.name);
    const bool allowed =
        rule->second.count(folder) != 0 ||
        ((folder == "host" || folder.starts_with("host/")) && MayIncludeHost(path));
    if (!allowed) {
      faults.push_back(at + layer + " may not include \"" + include.name + "\"; it may include " +
                       Join(rule->second));
      continue;
    }
    const auto owner = internal.find(include.name);
    if (owner != internal.end() && owner->second != layer) {
      faults.push_back(at + "\"" + include.name + "\" is internal to " + owner->second + "/");
    }
  }
  return faults;
}

std::vector<std::string> HandClosedFaults(std::string_view path, std::string_view text) {
  // Each release by hand and the one place that may make it: the owning
  // type of that resource.
  static const std::map<std::string, std::string> kOwners = {
      {"close", "a UniqueFd or UniqueMapping (host/files/unique_fd.h)"},
      {"munmap", "a UniqueFd or UniqueMapping (host/files/unique_fd.h)"},
      {"fclose", "a UniqueFile (host/terminal/unique_file.h)"},
  };
  std::vector<std::string> faults;
  if (path == "host/files/system_calls.cpp" || path == "host/files/unique_fd.cpp" ||
      path == "host/terminal/unique_file.h") {
    return faults;
  }
  // A call of the function itself, plain, global or std::: not a member's
  // (out.close()) nor a longer name's (close_range).
  static const std::regex kCall(R"((^|[^\w.>:])(::|std::)?(close|munmap|fclose)\s*\()");
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.resize(comment);
    std::smatch match;
    if (std::regex_search(line, match, kCall)) {
      faults.push_back(std::string(path) + ":" + std::to_string(number) + ": " +
                       std::string(match[3]) + " by hand; " + kOwners.at(match[3]) + " owns it");
    }
  }
  return faults;
}

std::string InternalFolder(std::string_view header_text) {
  static const std::regex kMark(R"(^// Internal to ([a-z/]+)/)");
  std::istringstream lines{std::string(header_text)};
  std::string line;
  for (int number = 1; number <= 3 && std::getline(lines, line); ++number) {
    std::smatch match;
    if (std::regex_search(line, match, kMark)) return match[1];
  }
  return {};
}

TreeCheck CheckTree(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> sources;
  for (const auto& [layer, allowed] : AllowedFolders()) {
    // The rooms of a layer are listed with it.
    if (layer.find('/') != std::string::npos) continue;
    const fs::path folder = fs::path(root) / layer;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      sources.emplace_back(fs::relative(entry.path(), root).generic_string(),
                           ReadText(entry.path()));
    }
  }
  std::sort(sources.begin(), sources.end());
  std::map<std::string, std::string> internal;
  for (const auto& [path, text] : sources) {
    if (!path.ends_with(".h")) continue;
    const std::string owner = InternalFolder(text);
    if (!owner.empty()) internal[path] = owner;
  }
  TreeCheck check;
  check.files = static_cast<int>(sources.size());
  for (const auto& [path, text] : sources) {
    for (std::string& fault : IncludeFaults(path, text, internal)) {
      check.faults.push_back(std::move(fault));
    }
    for (std::string& fault : HandClosedFaults(path, text))
      check.faults.push_back(std::move(fault));
  }
  return check;
}

}  // namespace zambbs::testing
