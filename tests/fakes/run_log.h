// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program leaves on a standard output that is no terminal: the
// rows of its final screen down to the last that shows anything, then one
// summary line.

#include <ostream>
#include <string>
#include <vector>

namespace zambbs::testing {

struct RunLog {
  // The screen's rows, trailing blanks dropped.
  std::vector<std::string> rows;
  // The summary line without its line end, its time stamp (which must be
  // "YYYY-MM-DD HH:MM:SS +ZZZZ") replaced by "<time>"; "<no time stamp>"
  // when the last line has none.
  std::string summary;

  bool operator==(const RunLog&) const = default;
};

// Failures show the log as its lines.
void PrintTo(const RunLog& log, std::ostream* out);

RunLog SplitLog(const std::string& out);

}  // namespace zambbs::testing
