// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/settings_file.h"
#include "screens/banner.h"
#include "tests/run/run_rig.h"

namespace zambbs::testing {
namespace {

// Drives RunProgram from its first prompt to the farewell screen with typed keys as the input, and
// judges each run by what it leaves behind: screen rows and attributes, beeps, the settings file
// and the lists. Each run gets its own RunRig, so no settings file passes from one to the next.
// Files and keys must be in place before RunProgram is called, and the keys must carry the run to
// its end, since running out of them is itself a fault. The last test calls ShowFatalReport
// directly, on a screen it has coloured and filled itself.
std::string Centred(std::string_view text) {
  // A text of 40 characters gets column 20, so 19 blanks go before it. The size is cast to int so
  // that a text over 80 characters gives a negative number, which max turns into column 1.
  const int column = std::max<int>(1, (80 - static_cast<int>(text.size())) / 2);
  return Row(std::string(column - 1, ' ') + std::string(text));
}

// Sorted because directory_iterator gives its entries in no set order. The folder must exist, or
// the iterator throws; MakeFixtureDisc makes the one the tests list.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Contains(const std::vector<std::string>& paths, std::string_view path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(RunProgram, PromptStandsOnRowFifteenBelowTheBannerAndTheChoices) {
  RunRig rig;
  // No keys are typed, so the run ends while it waits for the answer and the screen stays as the
  // prompt left it.
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  // No key to answer with: the run stops at the prompt.
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.fault().kind, FaultKind::kInputPastEnd);

  const std::vector<std::string> expected = {
      Centred(kBannerLine1),
      Centred(kBannerLine2),
      Row(""),
      Row("If you have saved a custom configuration file from Quorvanes' KVEX/ZORIN"),
      Row("programs, enter the path and name of your .CFG file below."),
      Row(""),
      Row("If you want to use the old KVEX/ZORIN settings, which are appropriate for"),
      Row("BBSes that can handle PCBoard format file lists, enter 'D' below."),
      Row(""),
      Row("If you want to use the RBBS compatible file listings, for BBSes that can"),
      Row("handle RBBS format file lists, enter 'R' below."),
      Row(""),
      Row("If you aren't certain WHAT you want to do, just press ENTER ..."),
      Row(""),
      Row("BBS listing file/format => "),
  };
  for (int row = 1; row <= 15; ++row) {
    EXPECT_EQ(rig.RowText(row), expected[row - 1]) << "row " << row;
  }
  EXPECT_EQ(rig.RowText(16), Row(""));
  const Screen& screen = rig.console.screen();
  EXPECT_EQ(screen.AttrAt(1, 21), 6);
  EXPECT_EQ(screen.AttrAt(15, 1), 6);
  EXPECT_EQ(screen.AttrAt(25, 80), 6);
  EXPECT_EQ(screen.CursorRow(), 15);
  // The prompt is 27 characters long with its closing blank, so typing starts in column 28.
  EXPECT_EQ(screen.CursorCol(), 28);
  EXPECT_FALSE(rig.dir.Exists("ZAMBBS.DAT"));
}

// Each answer, then Q on the layout screen, which saves: the settings file
// shows what the answer did to the settings it started from.
TEST(RunProgram, AnswerAtThePromptChoosesTheStartingLayout) {
  SettingsRecord saved_before;
  saved_before.NameCol = 2;
  saved_before.OutDir = "C:\\OTHER";
  SettingsRecord rbbs;
  rbbs.LongDescCol = 3;
  rbbs.ContChar = " ";
  // On a saved file, R replaces just these two fields; the saved NameCol and OutDir stay.
  SettingsRecord saved_rbbs = saved_before;
  saved_rbbs.LongDescCol = 3;
  saved_rbbs.ContChar = " ";
  struct Case {
    const char* answer;
    bool with_saved_file;
    SettingsRecord expected;
    int beeps;
  };
  const Case cases[] = {
      {"", false, SettingsRecord{}, 0},
      {"D", false, SettingsRecord{}, 0},
      {"d", false, SettingsRecord{}, 0},
      {"r", false, rbbs, 0},
      {"R", false, rbbs, 0},
      {"", true, saved_before, 0},
      {"D", true, saved_before, 0},
      {"R", true, saved_rbbs, 0},
      // Anything else is a path; none of these names a file, so the import
      // resets everything, the loaded settings included.
      {" D", true, SettingsRecord{}, 1},
      {"DR", true, SettingsRecord{}, 1},
      {"R ", true, SettingsRecord{}, 1},
      {"nofile.cfg", true, SettingsRecord{}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer [") + c.answer + "]" +
                 (c.with_saved_file ? " on a saved file" : ""));
    RunRig rig;
    if (c.with_saved_file) rig.dir.WriteFile("ZAMBBS.DAT", SettingsFileText(saved_before));
    // The Enter ends the answer and Q leaves the layout screen. For the empty answer the keys are
    // just Enter and Q.
    rig.terminal.TypeKeys(std::string(c.answer) + "\rQ");
    Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
    ASSERT_TRUE(outcome.ok()) << outcome.fault().message();
    EXPECT_EQ(rig.SettingsFile(), SettingsFileText(c.expected));
    EXPECT_EQ(rig.terminal.beeps, c.beeps);
  }
}

TEST(RunProgram, PathTypedInLowerCaseReachesTheImportUpperCased) {
  RunRig rig;
  // The host's name is in lower case; the path mapping finds it anyway.
  rig.dir.WriteFile("cfg/layout.cfg",
                    "TXT,+,N,1,21,31,0,34,34,R,R,ARJ,F:,Y,12,C:\\BBS,<NEW>,a,b,N,79\r\n");
  rig.terminal.TypeKeys("cfg\\layout.cfg\rQ");
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  ASSERT_TRUE(outcome.ok()) << outcome.fault().message();
  // The recorded name is the one the program asked for, so it shows the upper-casing that the
  // case-blind lookup would otherwise hide.
  EXPECT_TRUE(Contains(rig.files.reads, "CFG\\LAYOUT.CFG"));
  EXPECT_EQ(rig.terminal.beeps, 0);
  // The layout line holds 21 values for 18 fields: the 12, the a and the b leave no trace in the
  // record. N and Y become 0 and 1. Fields not set here were imported with values equal to their
  // defaults.
  SettingsRecord expected;
  expected.ListExt = "TXT";
  expected.ContChar = "+";
  expected.BlankBetween = 0;
  expected.ArchiveExt = "ARJ";
  expected.CdDrive = "F:";
  expected.NewOnly = 1;
  expected.OutDir = "C:\\BBS";
  expected.FlagText = "<NEW>";
  expected.MakeAllFiles = 0;
  EXPECT_EQ(rig.SettingsFile(), SettingsFileText(expected));
}

// An imported layout is checked like a typed one: one whose size covers the
// name fails the layout screen's overlap check, which puts the layout back to
// its defaults but keeps the output options the file brought.
TEST(RunProgram, ImportedLayoutThatOverlapsKeepsTheImportedOutputOptions) {
  RunRig rig;
  rig.dir.WriteFile("LAYOUT.CFG",
                    "TXT\r\n\" \"\r\nN\r\n1\r\n5\r\n31\r\n0\r\n34\r\n34\r\nL\r\nR\r\n"
                    "ARJ\r\nE\r\nY\r\n15\r\nC:\\BBS\r\n<NEW>\r\nxx\r\n19\r\nN\r\n78\r\n");
  rig.terminal.TypeKeys("layout.cfg\rQ");
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  ASSERT_TRUE(outcome.ok()) << outcome.fault().message();
  // No beep from the import itself: the one beep is the overlap error's.
  EXPECT_EQ(rig.terminal.beeps, 1);
  EXPECT_EQ(rig.clock.slept, 90u);
  // The file's size column 5, blank ContChar, size justification L and right margin 78 are missing
  // here because the reset put them back to 21, "|", R and 79. BlankBetween stays 0, so it counts
  // among the options that are kept.
  SettingsRecord expected;
  expected.ListExt = "TXT";
  expected.BlankBetween = 0;
  expected.ArchiveExt = "ARJ";
  expected.CdDrive = "E";
  expected.NewOnly = 1;
  expected.OutDir = "C:\\BBS";
  expected.FlagText = "<NEW>";
  expected.MakeAllFiles = 0;
  EXPECT_EQ(rig.SettingsFile(), SettingsFileText(expected));
}

TEST(RunProgram, QuitOnTheFinalScreenSavesTheNewOutDirAndWritesNoLists) {
  RunRig rig;
  MakeFixtureDisc(rig.dir);
  // The first Enter answers the prompt and the second leaves the layout screen. F then takes the
  // new folder up to the third Enter, and Q quits.
  rig.terminal.TypeKeys("\r\rFc:\\lists\rQ");
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  ASSERT_TRUE(outcome.ok()) << outcome.fault().message();
  SettingsRecord expected;
  expected.OutDir = "C:\\LISTS";
  EXPECT_EQ(rig.SettingsFile(), SettingsFileText(expected));
  EXPECT_TRUE(FilesIn(rig.dir.path() / "drives/C/TEMP").empty());
  EXPECT_EQ(rig.files.reads, std::vector<std::string>{});
}

TEST(RunProgram, KeysRunningOutIsFatalAndSavesNothing) {
  // Each string runs dry at a different point: in the answer (nothing, or text without its Enter),
  // on the layout screen, and on the final screen before, at the start of and within the folder
  // entry.
  for (const char* keys : {"", "abc", "\r", "\rA", "\r\r", "\r\rF", "\r\rFc:\\x"}) {
    SCOPED_TRACE(std::string("keys [") + keys + "]");
    RunRig rig;
    MakeFixtureDisc(rig.dir);
    rig.terminal.TypeKeys(keys);
    Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.fault().kind, FaultKind::kInputPastEnd);
    // The recorder also lists refused writes, so an empty list means that no save was even tried.
    EXPECT_TRUE(rig.files.writes.empty());
    EXPECT_FALSE(rig.dir.Exists("ZAMBBS.DAT"));
  }
}

TEST(RunProgram, FullRunWritesTheListsThenSavesAndSaysFarewell) {
  RunRig rig;
  MakeFixtureDisc(rig.dir);
  // One Enter each for the prompt, the layout screen and the final screen, which starts the
  // listing.
  rig.terminal.TypeKeys("\r\r\r");
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  ASSERT_TRUE(outcome.ok()) << outcome.fault().message() << " " << outcome.fault().path;
  EXPECT_FALSE(outcome.value().save_failed);

  const std::vector<std::string> lists = FilesIn(rig.dir.path() / "drives/C/TEMP");
  // These are the 39 files written without the all-files listings, plus ALLFILES.BBS and
  // ALLFILES.LST.
  EXPECT_EQ(lists.size(), 41u);
  EXPECT_TRUE(Contains(lists, "ZAM_iles.BBS"));
  EXPECT_TRUE(Contains(lists, "Writions.BBS"));
  EXPECT_TRUE(Contains(lists, "ALLFILES.BBS"));
  EXPECT_TRUE(Contains(lists, "ALLFILES.LST"));
  EXPECT_NE(rig.dir.ReadFile("drives/C/TEMP/Business.BBS").find("GAMEZ.ZIP"), std::string::npos);
  EXPECT_EQ(rig.SettingsFile(), SettingsFileText(SettingsRecord{}));
  // The settings must be written last: a run that fails while making lists then leaves no settings
  // file.
  EXPECT_EQ(rig.files.writes.back(), "ZAMBBS.DAT");

  EXPECT_EQ(rig.RowText(1), Row(""));
  EXPECT_EQ(rig.RowText(2), Row("Thanks for using the ZAM BBS Utility Program!"));
  EXPECT_EQ(rig.RowText(3),
            Row("Gripes, comments, feedback, bugs?  See the README file for details."));
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(rig.RowText(row), Row("")) << "row " << row;
  EXPECT_EQ(rig.console.screen().AttrAt(2, 1), 7);
  EXPECT_EQ(rig.console.screen().AttrAt(25, 80), 7);
}

TEST(RunProgram, AllFilesListingsFollowOnlyWhenTheFlagIsExactlyOne) {
  // The 2 matters: it is not zero, so a plain truth test of the flag would write the listings.
  for (int16_t flag : {0, 2}) {
    SCOPED_TRACE(flag);
    RunRig rig;
    MakeFixtureDisc(rig.dir);
    SettingsRecord saved;
    saved.MakeAllFiles = flag;
    rig.dir.WriteFile("ZAMBBS.DAT", SettingsFileText(saved));
    rig.terminal.TypeKeys("\r\r\r");
    Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
    ASSERT_TRUE(outcome.ok()) << outcome.fault().message();
    const std::vector<std::string> lists = FilesIn(rig.dir.path() / "drives/C/TEMP");
    EXPECT_EQ(lists.size(), 39u);
    EXPECT_FALSE(Contains(lists, "ALLFILES.BBS"));
    // The flag goes back into the file as it was loaded.
    EXPECT_EQ(rig.SettingsFile(), SettingsFileText(saved));
  }
}

TEST(RunProgram, FarewellStandsInTheUserColours) {
  RunRig rig;
  rig.console.SetColours(14, 1, 0);
  rig.terminal.TypeKeys("\rQ");
  ASSERT_TRUE(RunProgram(rig.console, rig.files).ok());
  // Foreground 14 on background 1 gives the attribute 1 * 16 + 14 = 30. The far corner is checked
  // too, as the whole screen must be cleared in that colour.
  EXPECT_EQ(rig.console.screen().AttrAt(2, 1), 30);
  EXPECT_EQ(rig.console.screen().AttrAt(25, 80), 30);
}

// A settings file that can be written nowhere does not stop the run, but the
// farewell screen says so.
TEST(RunProgram, SaveMadeNowhereIsReportedOnTheFarewellScreen) {
  RunRig rig;
  // A folder of that name blocks the save in the current directory. The fallback fails as well,
  // since this rig has no fixture disc and so no C:\TEMP.
  rig.dir.MakeDir("ZAMBBS.DAT");
  rig.terminal.TypeKeys("\rQ");
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  // The failed save travels in the outcome's value, not as a fault, so ok() alone does not reveal
  // it.
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome.value().save_failed);
  EXPECT_EQ(rig.RowText(3),
            Row("Gripes, comments, feedback, bugs?  See the README file for details."));
  EXPECT_EQ(rig.RowText(4), Row("Settings NOT saved: Path not found (C:\\TEMP\\ZAMBBS.DAT)"));
}

TEST(RunProgram, WrongDriveIsFatalAndSavesNothing) {
  RunRig rig;
  MakeFixtureDisc(rig.dir);
  // D on the final screen takes the drive: a typed "e" becomes "E:". The last Enter starts the
  // listing, which fails because the fixture disc is there only as D:.
  rig.terminal.TypeKeys("\r\rDe\r\r");
  Result<RunOutcome> outcome = RunProgram(rig.console, rig.files);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.fault().kind, FaultKind::kPathNotFound);
  EXPECT_EQ(outcome.fault().path, "E:\\BBSVEND\\ZAM_iles.CAT");
  EXPECT_FALSE(rig.dir.Exists("ZAMBBS.DAT"));
  // The fallback folder exists in this rig, so its lack of a settings file shows that no save took
  // place there either.
  EXPECT_FALSE(rig.dir.Exists("drives/C/TEMP/ZAMBBS.DAT"));
}

TEST(ShowFatalReport, NamesTheMessageAndThePathInTheUserColours) {
  struct Case {
    Fault fault;
    std::vector<std::string> rows;
  };
  // In the long case, row 3 holds "Path: " and 74 bytes of the path (7 for C:\TEMP and 67
  // backslashes), row 4 holds 80 and row 5 the last 46: 200 in all. The empty string that ends
  // each list checks that nothing follows the report.
  const Case cases[] = {
      {{FaultKind::kPathNotFound, "E:\\BBSVEND\\ZAM_iles.CAT"},
       {"", "zambbs stopped: Path not found", "Path: E:\\BBSVEND\\ZAM_iles.CAT", ""}},
      {{FaultKind::kInputPastEnd, ""}, {"", "zambbs stopped: Input past end of file", ""}},
      // Of a long path, its first 200 bytes (on rows 3 to 5) and "...".
      {{FaultKind::kDiskFull, "C:\\TEMP" + std::string(10 << 20, '\\')},
       {"", "zambbs stopped: Disk full", "Path: C:\\TEMP" + std::string(67, '\\'),
        std::string(80, '\\'), std::string(46, '\\') + "...", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.message());
    ASSERT_LE(c.rows.size(), 25u);
    RunRig rig;
    rig.console.ClearScreen();
    // The user's colours have to be saved before SetColours changes them. The report must then
    // bring back attribute 7 in place of 6 and wipe the text written on the screen.
    rig.console.SaveUserColours();
    rig.console.SetColours(6, 0, 0);
    rig.console.ClearScreen();
    rig.console.channel().WriteBytes("screen content");
    ShowFatalReport(rig.console, c.fault);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rig.RowText(static_cast<int>(i) + 1), Row(c.rows[i])) << "row " << i + 1;
    }
    EXPECT_EQ(rig.console.screen().AttrAt(2, 1), 7);
  }
}

}  // namespace
}  // namespace zambbs::testing
