// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/summary_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

namespace zambbs::host {
namespace {

// 2027-01-02 03:30:07 UTC.
constexpr std::time_t kNight = 1798860607;

RunTally Tally(int lists, int entries, std::vector<std::string> allfiles,
               std::string out_dir = "C:\\TEMP") {
  RunTally tally;
  tally.lists = lists;
  tally.entries = entries;
  tally.allfiles = std::move(allfiles);
  tally.out_dir = std::move(out_dir);
  return tally;
}

TEST(SummaryLine, WhenWhatAndWhereInOneLine) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    RunTally tally;
    bool stopped;
    std::string host_dir;
    std::string expected;
  };
  const Case cases[] = {
      {Tally(39, 950, {"ALLFILES.BBS", "ALLFILES.LST"}), false, "/srv/bbs/drives/C/TEMP",
       "39 lists, ALLFILES.BBS and ALLFILES.LST written, 950 entries, in C:\\TEMP "
       "(/srv/bbs/drives/C/TEMP)"},
      // With ListExt LST the report is the one ALLFILES file.
      {Tally(39, 2, {"ALLFILES.LST"}), false, "/t",
       "39 lists and ALLFILES.LST written, 2 entries, "
       "in C:\\TEMP (/t)"},
      {Tally(1, 1, {}), false, "/t", "1 list written, 1 entry, in C:\\TEMP (/t)"},
      {Tally(0, 0, {}), false, "/t", "no lists written, 0 entries, in C:\\TEMP (/t)"},
      {Tally(12, 345, {}), true, "/t",
       "12 lists written before a fatal error, 345 entries, in C:\\TEMP (/t)"},
      {Tally(0, 0, {}, "C:\\GONE"), true, "",
       "no lists written before a fatal error, 0 entries, in C:\\GONE (no such folder)"},
      // Nothing of outside text reaches the log as a control byte.
      {Tally(0, 0, {}, "C:\\\x1b[2J"), false, "/t/\x1b[2J",
       "no lists written, 0 entries, in C:\\\\x1b[2J (/t/\\x1b[2J)"},
      {Tally(0, 0, {}, ""), true, "", "no lists written before a fatal error, 0 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(SummaryLine(c.tally, c.stopped, kNight, c.host_dir),
              "2027-01-02 03:30:07 +0000 zambbs: " + c.expected + "\n");
  }
  // A zone of its own rule, which needs no time zone files.
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(SummaryLine(Tally(0, 0, {}, ""), false, kNight, "").substr(0, 26),
            "2027-01-02 04:30:07 +0100 ");
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace zambbs::host
