// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/fault_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/outside_text.h"
#include "tests/fakes/child_process.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

// The report's lines: the fault with its path (and the disc's host file),
// then for a path not on a disc what it is on the host. Outside text by the
// one rule: CP437 in UTF-8, controls escaped, at most the start of a long
// path.
TEST(FaultReportText, TheFaultThenWhatItsPathIsOnTheHost) {
  testing::TempDir temp;
  temp.MakeDir("drives/C/TEMP");
  const std::string root = temp.path().string();
  PosixFileSystem files(temp.path(), {});
  RunTally tally;
  tally.out_dir = "C:\\OUT";
  struct Case {
    Fault fault;
    std::string expected;
  };
  const std::string long_path = "C:\\TEMP\\" + std::string(1000, 'A');
  const Case cases[] = {
      {Fault{FaultKind::kOutOfMemory}, "zambbs: Out of memory\n"},
      {Fault{FaultKind::kPathNotFound, "C:\\OUT\\X.BBS"},
       "zambbs: Path not found: C:\\OUT\\X.BBS\nzambbs: the output folder C:\\OUT is " + root +
           "/drives/C/OUT, which does not exist: make it, or choose another on the options "
           "screen\n"},
      // A fault on a disc names its image; nothing more is said of it.
      {Fault{FaultKind::kDeviceIoError, "D:\\BBSVEND\\BUSINESS.CAT", "/srv/jos\xc3\xa9\x1b.iso"},
       "zambbs: Device I/O error: D:\\BBSVEND\\BUSINESS.CAT on /srv/jos\xc3\xa9\\x1b.iso\n"},
      {Fault{FaultKind::kPathNotFound, "C:\\CAF\x82\x9b\x1b[2J\\X.BBS"},
       "zambbs: Path not found: C:\\CAF\u00e9\u00a2\\x1b[2J\\X.BBS\nzambbs: "
       "C:\\CAF\u00e9\u00a2\\x1b[2J is " +
           root + "/drives/C/CAF\\x82\\x9b\\x1b[2J, which does not exist\n"},
      // Both lines name a long path, and the host path, by its start.
      {Fault{FaultKind::kDiskFull, long_path},
       "zambbs: Disk full: " + long_path.substr(0, kShownBytes) +
           "...\nzambbs: " + long_path.substr(0, kShownBytes) + "... is " +
           (root + "/drives/C/TEMP/" + std::string(1000, 'A')).substr(0, kShownBytes) + "...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.path);
    EXPECT_EQ(FaultReportText(c.fault, files, tally), c.expected);
  }
}

// Memory that was short at the end of the run (the summary's lookup of the
// output folder) is said once after the report, and fails the run.
TEST(ReportFault, MemoryShortAtTheEndIsSaidOnceAndFails) {
  testing::TempDir temp;
  PosixFileSystem files(temp.path(), {});
  const RunTally tally;
  struct Case {
    std::optional<Fault> fatal;
    bool short_of_memory;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {std::nullopt, false, 0, ""},
      {std::nullopt, true, 1, "zambbs: Out of memory\n"},
      {Fault{FaultKind::kOutOfMemory}, true, 1, "zambbs: Out of memory\n"},
      {Fault{FaultKind::kDiskFull}, true, 1, "zambbs: Disk full\nzambbs: Out of memory\n"},
      {Fault{FaultKind::kDiskFull}, false, 1, "zambbs: Disk full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const testing::Finished ran = testing::RunForked([&]() {
      const bool written = ReportFault(c.fatal, files, tally, c.short_of_memory);
      return written && !c.fatal ? 0 : 1;
    });
    EXPECT_EQ(ran.ExitCode(), c.status);
    EXPECT_EQ(ran.err, c.err);
  }
}

}  // namespace
}  // namespace zambbs::host
