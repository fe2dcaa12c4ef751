// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cue_sheet.h"

#include <algorithm>

#include "base/ascii_names.h"

namespace zambbs::host {

namespace {

constexpr std::string_view kBlanks = " \t";

// A FILE line taken apart: the name, and what follows it (its type).
struct FileLine {
  std::string name;
  std::string_view rest;
};

// Nothing for a line that is no FILE line; a FileLine with the empty name
// for one that gives no name or an unended quote.
std::optional<FileLine> ParseFileLine(std::string_view line) {
  size_t at = line.find_first_not_of(kBlanks);
  if (at == std::string_view::npos || line.size() - at < 4 ||
      !EqualsIgnoringAsciiCase(line.substr(at, 4), "FILE")) {
    return std::nullopt;
  }
  at += 4;
  if (at < line.size() && kBlanks.find(line[at]) == std::string_view::npos) return std::nullopt;
  at = line.find_first_not_of(kBlanks, at);
  FileLine file;
  if (at == std::string_view::npos) return file;
  size_t end = 0;
  if (line[at] == '"') {
    end = line.find('"', at + 1);
    if (end == std::string_view::npos) return file;
    file.name = std::string(line.substr(at + 1, end - at - 1));
    ++end;
  } else {
    end = std::min(line.find_first_of(kBlanks, at), line.size());
    file.name = std::string(line.substr(at, end - at));
  }
  file.rest = line.substr(end);
  return file;
}

// Calls each(line, ending) for every line of sheet, ending being the "\r\n"
// or "\n" that ends it (or nothing at the end).
template <typename Each>
void ForEachLine(std::string_view sheet, Each each) {
  while (!sheet.empty()) {
    size_t end = sheet.find('\n');
    std::string_view line = sheet.substr(0, end);
    std::string_view ending;
    if (end == std::string_view::npos) {
      sheet = {};
    } else {
      ending = sheet.substr(end, 1);
      sheet.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      ending = ending.empty() ? std::string_view("\r") : std::string_view("\r\n");
    }
    each(line, ending);
  }
}

}  // namespace

std::optional<std::vector<std::string>> CueSheetFiles(std::string_view sheet) {
  std::vector<std::string> files;
  bool named = true;
  ForEachLine(sheet, [&](std::string_view line, std::string_view) {
    std::optional<FileLine> file = ParseFileLine(line);
    if (!file) return;
    if (file->name.empty()) named = false;
    files.push_back(std::move(file->name));
  });
  if (!named) return std::nullopt;
  return files;
}

std::string RewriteCueSheet(std::string_view sheet,
                            const std::function<std::string(size_t)>& name_of) {
  std::string rewritten;
  size_t n = 0;
  ForEachLine(sheet, [&](std::string_view line, std::string_view ending) {
    if (std::optional<FileLine> file = ParseFileLine(line)) {
      rewritten += "FILE \"" + name_of(n++) + "\"";
      rewritten += file->rest;
    } else {
      rewritten += line;
    }
    rewritten += ending;
  });
  return rewritten;
}

}  // namespace zambbs::host
