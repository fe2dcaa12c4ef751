// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/summary_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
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
    std::optional<std::string> host_dir;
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
      // The output folder in UTF-8 from the code page, C1 controls of the
      // host folder and of an extension escaped.
      {Tally(0, 0,
             {"ALLFILES.\x1b\x9b"
              "2J"},
             "C:\\CAF\x82\x9b"),
       false, "/t/\xc2\x9b\x9b",
       "0 lists and ALLFILES.\\x1b\u00a2"
       "2J written, 0 entries, in C:\\CAF\u00e9\u00a2 "
       "(/t/\\xc2\\x9b\\x9b)"},
      // A long folder is shown by its start; one that could not be looked up
      // says so.
      {Tally(0, 0, {}, "C:" + std::string(300, '\\')), false, std::nullopt,
       "no lists written, 0 entries, in C:" + std::string(198, '\\') +
           "... (not looked up: out of memory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(SummaryLine(c.tally, c.stopped, kNight,
                          c.host_dir ? std::optional<std::string_view>(*c.host_dir) : std::nullopt),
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
