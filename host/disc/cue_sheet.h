// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cue sheet read by the program: the data files its FILE lines name, and
// the sheet the disc libraries are given instead of it, which holds only
// the lines that place the tracks, in one spelling, each FILE line naming a
// file the program opened and checked. Whatever else a sheet holds (REM,
// CATALOG, CD-TEXT lines, CDTEXTFILE, which the libraries would open by
// name) never reaches them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zambbs::host {

struct CueSheet {
  // The names the FILE lines give, in order: quoted, or up to the next
  // blank.
  std::vector<std::string> files;
  // The first track is a data track of 2048-byte sectors (MODE1/2048) from
  // the start of the first file: that file is an image of 2048-byte
  // sectors, read as one.
  bool first_track_plain = false;

  // The sheet for the libraries: each line that places a track (FILE,
  // TRACK, INDEX, PREGAP, FLAGS) as its words in upper case, one blank
  // apart, ending in "\n"; the n-th FILE line (from 0) naming name_of(n).
  std::string ForLibraries(const std::function<std::string(size_t)>& name_of) const;

  // Each line that places a track, as its words.
  std::vector<std::vector<std::string>> lines;
};

// The sheet in text: a UTF-8 byte order mark at its start is skipped,
// lines end at "\r\n", "\n" or "\r", words are parted by blanks and
// keywords are read in any case. Nothing when it is no sheet: a FILE line
// without a name or with an unended quote, a track line too long for the
// libraries, or no FILE line at all.
std::optional<CueSheet> ReadCueSheet(std::string_view text);

}  // namespace zambbs::host
