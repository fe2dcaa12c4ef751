// SPDX-License-Identifier: GPL-3.0-or-later
// Read-only files and folders where the program writes: a refused list ends
// the run, a refused settings file falls back into the output folder, and a
// save refused in both places is told on the farewell screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/fakes/run_log.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

constexpr int kRecords = 3;

// Differs from the defaults in the list extension, which a screen quit
// leaves alone.
const std::string& OldSettings() {
  static const std::string text = SettingsText({{1, "TXT"}});
  return text;
}

TEST(ReadOnlyPlaces, OutputFolderStopsTheRunAtTheFirstList) {
  TempDir work;
  LayDisc(work, kRecords);
  TakeWriteBits(work, kOutDir);

  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err,
            "zambbs: Permission denied: C:\\TEMP\\ZAM_iles.BBS\n" +
                OnHostLine(work, "C:\\TEMP\\ZAM_iles.BBS", std::string(kOutDir) + "/ZAM_iles.BBS"));
  EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{});
  EXPECT_EQ(FolderNames(work, "."), std::vector<std::string>{"drives"});
}

TEST(ReadOnlyPlaces, SettingsFileAndOutputFolderLeaveTheSaveUndoneAndSaySo) {
  TempDir work;
  work.MakeDir(kOutDir);
  work.WriteFile(kSettingsName, OldSettings());
  TakeWriteBits(work, kSettingsName);
  TakeWriteBits(work, kOutDir);

  Finished ran = RunZambbs(work.path(), "\rQ");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(ran.err, "");
  // The log: the screen down to its last line, then the summary line.
  std::vector<std::string> rows = SplitLog(ran.out).rows;
  ASSERT_EQ(rows.size(), 4u) << ran.out;
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "Thanks for using the ZAM BBS Utility Program!");
  EXPECT_EQ(rows[2], "Gripes, comments, feedback, bugs?  See the README file for details.");
  EXPECT_EQ(rows[3], "Settings NOT saved: Permission denied (C:\\TEMP\\ZAMBBS.DAT)");
  EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
  EXPECT_EQ(FolderNames(work, "."), (std::vector<std::string>{kSettingsName, "drives"}));
  EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{});
}

TEST(ReadOnlyPlaces, SettingsFileSendsTheSaveIntoTheOutputFolder) {
  TempDir work;
  work.MakeDir(kOutDir);
  work.WriteFile(kSettingsName, OldSettings());
  TakeWriteBits(work, kSettingsName);

  // The RBBS start changes two layout fields, so the saved file differs
  // from the old one and a rewrite of the old one would show.
  Finished ran = RunZambbs(work.path(), "r\rQ");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out.find("NOT saved"), std::string::npos) << ran.out;
  EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
  EXPECT_EQ(work.ReadFile(std::string(kOutDir) + "/" + kSettingsName),
            SettingsText({{1, "TXT"}, {2, " "}, {9, " 3 "}}));
  EXPECT_EQ(FolderNames(work, "."), (std::vector<std::string>{kSettingsName, "drives"}));
  EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{kSettingsName});
}

}  // namespace
}  // namespace zambbs::testing
