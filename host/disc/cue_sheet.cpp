// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cue_sheet.h"

#include <algorithm>
#include <array>

namespace zambbs::host {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The libraries read a sheet's lines into a buffer of 4096 bytes and take
// the rest of a longer line for a line of its own; a line that places a
// track is a few dozen bytes.
constexpr size_t kMaxLineSize = 256;
// The lines the libraries are given: those that place the tracks.
constexpr std::array<std::string_view, 5> kTrackKeywords = {"FILE", "TRACK", "INDEX", "PREGAP",
                                                            "FLAGS"};

std::string UpperCase(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Calls each(line) for every line of text, without its line end.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    const size_t next = text.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
}

// The words of line after at, parted by blanks.
void AppendWords(std::string_view line, size_t at, std::vector<std::string>& words) {
  while ((at = line.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    words.push_back(UpperCase(line.substr(at, end - at)));
    at = end;
  }
}

}  // namespace

std::optional<CueSheet> ReadCueSheet(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  CueSheet sheet;
  bool sound = true;
  // Where the first track is: 0 before it, 1 in it, 2 past it.
  int first_track = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (!sound) return;
    const size_t at = line.find_first_not_of(kBlanks);
    if (at == std::string_view::npos) return;
    const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    const std::string keyword = UpperCase(line.substr(at, end - at));
    if (std::find(kTrackKeywords.begin(), kTrackKeywords.end(), keyword) == kTrackKeywords.end()) {
      return;
    }
    std::vector<std::string> words{keyword};
    size_t rest = end;
    if (keyword == "FILE") {
      const size_t name_at = line.find_first_not_of(kBlanks, end);
      if (name_at == std::string_view::npos) {
        sound = false;
        return;
      }
      size_t name_end = 0;
      if (line[name_at] == '"') {
        name_end = line.find('"', name_at + 1);
        if (name_end == std::string_view::npos) {
          sound = false;
          return;
        }
        words.emplace_back(line.substr(name_at + 1, name_end - name_at - 1));
        ++name_end;
      } else {
        name_end = std::min(line.find_first_of(kBlanks, name_at), line.size());
        words.emplace_back(line.substr(name_at, name_end - name_at));
      }
      if (words.back().empty()) {
        sound = false;
        return;
      }
      sheet.files.push_back(words.back());
      rest = name_end;
    }
    AppendWords(line, rest, words);
    size_t size = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      if (!(keyword == "FILE" && i == 1)) size += words[i].size() + 1;
    }
    if (size > kMaxLineSize) {
      sound = false;
      return;
    }
    if (keyword == "FILE" && first_track == 1) first_track = 2;
    if (keyword == "TRACK") {
      if (first_track == 0) {
        first_track = 1;
        sheet.first_track_plain =
            sheet.files.size() == 1 && words.size() >= 3 && words[2] == "MODE1/2048";
      } else {
        first_track = 2;
      }
    }
    // The first track's sectors start with the file when its index 1 does.
    if (keyword == "INDEX" && first_track == 1 && words.size() >= 3 &&
        (words[1] == "01" || words[1] == "1") && words[2] != "00:00:00") {
      sheet.first_track_plain = false;
    }
    sheet.lines.push_back(std::move(words));
  });
  if (!sound || sheet.files.empty()) return std::nullopt;
  return sheet;
}

std::string CueSheet::ForLibraries(const std::function<std::string(size_t)>& name_of) const {
  std::string text;
  size_t file = 0;
  for (const std::vector<std::string>& words : lines) {
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) text += ' ';
      if (words[0] == "FILE" && i == 1) {
        text += '"' + name_of(file++) + '"';
      } else {
        text += words[i];
      }
    }
    text += '\n';
  }
  return text;
}

}  // namespace zambbs::host
