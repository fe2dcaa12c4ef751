// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/run_log.h"

#include <regex>

namespace zambbs::testing {

RunLog SplitLog(const std::string& out) {
  RunLog log;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // A last line without a newline still counts; start then passes the end and the loop stops.
    if (end == std::string::npos) end = out.size();
    std::string row = out.substr(start, end - start);
    while (!row.empty() && (row.back() == ' ' || row.back() == '\r')) row.pop_back();
    log.rows.push_back(row);
    start = end + 1;
  }
  // Empty output leaves the summary empty, not "<no time stamp>".
  if (log.rows.empty()) return log;
  static const std::regex kStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} )");
  std::smatch stamp;
  // The pattern needs a blank after the zone, and trailing blanks are already gone, so a row
  // holding only a stamp counts as having none.
  log.summary = std::regex_search(log.rows.back(), stamp, kStamp) ? "<time> " + stamp.suffix().str()
                                                                  : "<no time stamp>";
  log.rows.pop_back();
  return log;
}

void PrintTo(const RunLog& log, std::ostream* out) {
  for (const std::string& row : log.rows) *out << row << "\n";
  *out << log.summary;
}

}  // namespace zambbs::testing
