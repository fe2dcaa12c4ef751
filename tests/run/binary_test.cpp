// SPDX-License-Identifier: GPL-3.0-or-later
// The built program, run as a script would run it: in a fresh folder with
// its "drives", keys on stdin, stdout and stderr caught.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/settings_file.h"
#include "tests/fakes/child_process.h"
#include "tests/fakes/run_log.h"
#include "tests/run/run_rig.h"

namespace zambbs::testing {
namespace {

// Runs the program with work as its current directory and keys as its whole
// standard input.
Finished RunBinary(const TempDir& work, std::string_view keys) {
  return RunZambbs(work.path(), keys);
}

size_t ListCount(const TempDir& work) {
  const auto folder = work.path() / "drives/C/TEMP";
  return static_cast<size_t>(std::count_if(
      std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator(),
      [](const auto& entry) { return entry.path().extension() != ".DAT"; }));
}

TEST(Binary, EnterThreeTimesWritesTheListsAndTheDefaultSettingsFile) {
  TempDir work;
  MakeFixtureDisc(work);
  Finished ran = RunBinary(work, "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ListCount(work), 41u);
  EXPECT_TRUE(work.Exists("drives/C/TEMP/ALLFILES.LST"));
  EXPECT_NE(work.ReadFile("drives/C/TEMP/ZAM_iles.BBS").find("ABCDEF35.ZIP"), std::string::npos);
  EXPECT_EQ(work.ReadFile("ZAMBBS.DAT"), SettingsFileText(SettingsRecord{}));

  // Not a terminal: the final screen without its blank rows below is the
  // log, and one line says what the run wrote and where.
  const RunLog log = SplitLog(ran.out);
  EXPECT_EQ(log.rows, (std::vector<std::string>{
                          "",
                          "Thanks for using the ZAM BBS Utility Program!",
                          "Gripes, comments, feedback, bugs?  See the README file for details.",
                      }))
      << ran.out;
  EXPECT_EQ(log.summary,
            "<time> zambbs: 39 lists, ALLFILES.BBS and ALLFILES.LST written, 3 entries, in "
            "C:\\TEMP (" +
                (work.path() / "drives/C/TEMP").string() + ")");
}

TEST(Binary, LineFeedsCountAsEnterToo) {
  TempDir work;
  MakeFixtureDisc(work);
  Finished ran = RunBinary(work, "\r\n\n\r\n");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
  EXPECT_EQ(ListCount(work), 41u);
}

TEST(Binary, EnterThenQuitSavesTheSettingsAndWritesNoLists) {
  TempDir work;
  MakeFixtureDisc(work);
  Finished ran = RunBinary(work, "\rQ");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
  EXPECT_EQ(ListCount(work), 0u);
  EXPECT_EQ(work.ReadFile("ZAMBBS.DAT"), SettingsFileText(SettingsRecord{}));
  EXPECT_EQ(SplitLog(ran.out).summary, "<time> zambbs: no lists written, 0 entries, in C:\\TEMP (" +
                                           (work.path() / "drives/C/TEMP").string() + ")");
}

TEST(Binary, SavedSettingsFromOneRunStartTheNext) {
  TempDir work;
  MakeFixtureDisc(work);
  ASSERT_EQ(RunBinary(work, "r\rQ").ExitCode(), 0);
  Finished ran = RunBinary(work, "\rQ");
  EXPECT_EQ(ran.ExitCode(), 0);
  SettingsRecord rbbs;
  rbbs.LongDescCol = 3;
  rbbs.ContChar = " ";
  EXPECT_EQ(work.ReadFile("ZAMBBS.DAT"), SettingsFileText(rbbs));
}

// The program run from the build finds the layout files beside it, as an
// installed one finds its own.
TEST(Binary, ALayoutShippedWithTheProgramIsImportedByItsName) {
  TempDir work;
  MakeFixtureDisc(work);
  Finished ran = RunBinary(work, "enigma.cfg\rQ");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
  SettingsRecord enigma;
  enigma.ContChar = " ";
  enigma.BlankBetween = 0;
  enigma.LongDescCol = 35;
  EXPECT_EQ(work.ReadFile("ZAMBBS.DAT"), SettingsFileText(enigma));
}

TEST(Binary, EmptyInputStopsWithInputPastEndAndSavesNothing) {
  TempDir work;
  MakeFixtureDisc(work);
  Finished ran = RunBinary(work, "");
  EXPECT_NE(ran.ExitCode(), 0);
  EXPECT_NE(ran.err.find("Input past end of file"), std::string::npos) << ran.err;
  EXPECT_FALSE(work.Exists("ZAMBBS.DAT"));
  EXPECT_NE(ran.out.find("zambbs stopped: Input past end of file"), std::string::npos) << ran.out;
}

TEST(Binary, WrongDriveStopsWithPathNotFoundAndSavesNothing) {
  TempDir work;
  MakeFixtureDisc(work);
  Finished ran = RunBinary(work, "\r\rDE\r\r");
  EXPECT_EQ(ran.ExitCode(), 1);
  EXPECT_NE(ran.err.find("Path not found"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("E:\\BBSVEND\\ZAM_iles.CAT"), std::string::npos) << ran.err;
  EXPECT_FALSE(work.Exists("ZAMBBS.DAT"));
  EXPECT_EQ(ListCount(work), 0u);
  const RunLog log = SplitLog(ran.out);
  ASSERT_EQ(log.rows.size(), 3u) << ran.out;
  EXPECT_EQ(log.rows[1], "zambbs stopped: Path not found");
  EXPECT_EQ(log.rows[2], "Path: E:\\BBSVEND\\ZAM_iles.CAT");
  EXPECT_EQ(log.summary,
            "<time> zambbs: no lists written before a fatal error, 0 entries, in C:\\TEMP (" +
                (work.path() / "drives/C/TEMP").string() + ")");
}

}  // namespace
}  // namespace zambbs::testing
