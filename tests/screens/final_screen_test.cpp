// SPDX-License-Identifier: GPL-3.0-or-later
// The final output options screen: its rows, what each letter stores, and
// the blanking of the prompt rows on ENTER.

#include "screens/final_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/result.h"
#include "listing/settings_record.h"
#include "tests/screens/screen_rig.h"

namespace zambbs::testing {
namespace {

// Feeds scripted keys to the final options screen and compares the rows, colours, cursor and
// settings record that result. The FinalScreen fixture pairs one rig with one record: Draw only
// paints, while Run queues the keys and then enters the key loop. A script therefore has to end
// with ENTER or Q, or the loop returns a keyboard fault. The cases about stored values sit in a
// table handed to ExpectKeyTable, and the test of the typing position builds a new rig and record
// for each letter.
constexpr const char* kLabelA = "A - Extention for BBS file lists:                   ";
// The labels are padded to 52 columns, so a printed value starts in column 53 and has 28 columns
// left on its row.
constexpr const char* kLabelB = "B - Blank space between multiple line descriptions: ";
constexpr const char* kLabelF = "F - Drive/Directory to write file lists to:         ";
constexpr const char* kLabelG = "G - 'ZAM' flag to add to description if needed:     ";
constexpr const char* kLabelH = "H - Create ALLFILES listings, BBS and text format:  ";

class FinalScreen : public ::testing::Test {
 protected:
  // The layout screen leaves the colours at 6 on 0; this screen sets none.
  FinalScreen() { rig.console.SetColours(6, 0, 0); }
  void Draw() { DrawFinalOptionsScreen(rig.console, settings); }
  // The keys must be queued before the loop starts, since it reads them until one leaves the
  // screen. The record stays in the fixture for checking afterwards.
  Result<ScreenExit> Run(std::string_view keys) {
    rig.terminal.TypeKeys(keys);
    return RunFinalOptionsScreen(rig.console, settings);
  }
  std::string RowText(int row) const { return rig.console.screen().RowText(row); }

  ScreenRig rig;
  SettingsRecord settings;
};

TEST_F(FinalScreen, DefaultsOnRowsSixToThirteen) {
  Draw();
  EXPECT_EQ(RowText(1), Row(Blanks(20) + "ZAM CD-ROM  BBS Utility Program v1.1b"));
  EXPECT_EQ(RowText(4), Row(Blanks(25) + "FINAL OUTPUT OPTIONS SCREEN:"));
  EXPECT_EQ(RowText(5), Row(""));
  EXPECT_EQ(RowText(6), Row("A - Extention for BBS file lists:                   BBS"));
  EXPECT_EQ(RowText(7), Row("B - Blank space between multiple line descriptions: Y"));
  EXPECT_EQ(RowText(8), Row("C - Archive extention to add to filename:           ZIP"));
  EXPECT_EQ(RowText(9), Row("D - CD-ROM drive letter (IMPORTANT):                D:"));
  EXPECT_EQ(RowText(10), Row("E - List only NEW/UPDATED files:                    N"));
  EXPECT_EQ(RowText(11), Row("F - Drive/Directory to write file lists to:         C:\\TEMP"));
  EXPECT_EQ(RowText(12), Row("G - 'ZAM' flag to add to description if needed:     <ZAM>"));
  EXPECT_EQ(RowText(13), Row("H - Create ALLFILES listings, BBS and text format:  Y"));
  EXPECT_EQ(RowText(14), Row(""));
  EXPECT_EQ(RowText(15),
            Row(Blanks(6) + "Press 'A' - 'H' above to change these options, 'Q' to quit without"));
  EXPECT_EQ(RowText(16), Row(Blanks(14) + "creating any lists, or ENTER to create listings..."));
  // 0x06 is colour 6 on background 0, as set by the fixture. ASSERT stops at the first wrong cell,
  // so a colour mistake gives one report instead of one per cell.
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col)
      ASSERT_EQ(rig.console.screen().AttrAt(row, col), 0x06) << "row " << row << " col " << col;
}

// Cutting affects the display only: the extension shows three characters and the flag text five,
// while the record keeps all seven of "<ZAMBB>". A switch shows Y for 1 alone, so 2 and -1 both
// read N.
TEST_F(FinalScreen, FieldsCutLongValuesAndFlagsOtherThanOneShowN) {
  settings.ListExt = "ABCD";
  settings.FlagText = "<ZAMBB>";
  settings.BlankBetween = 2;
  settings.MakeAllFiles = -1;
  Draw();
  EXPECT_EQ(RowText(6), Row(std::string(kLabelA) + "ABC"));
  EXPECT_EQ(RowText(7), Row(std::string(kLabelB) + "N"));
  EXPECT_EQ(RowText(12), Row(std::string(kLabelG) + "<ZAMB"));
  EXPECT_EQ(RowText(13), Row(std::string(kLabelH) + "N"));
  EXPECT_EQ(settings.FlagText, "<ZAMBB>");
}

// The directory is a print item of its own: a short one stands behind the
// label, one longer than the 28 columns left starts on the next row and
// pushes G and H down.
TEST_F(FinalScreen, LongDirectoryMovesToTheNextRow) {
  settings.OutDir = std::string(27, 'X');
  Draw();
  EXPECT_EQ(RowText(11), Row(std::string(kLabelF) + std::string(27, 'X')));
  EXPECT_EQ(RowText(12), Row(std::string(kLabelG) + "<ZAM>"));

  // 3 + 37 = 40 characters do not fit in the 28 columns left, so the label stands alone on row 11
  // and the path takes row 12. G and H move to rows 13 and 14; row 14 is normally blank, so the
  // prompt still starts on row 15.
  const std::string forty = "C:\\" + std::string(37, 'D');
  settings.OutDir = forty;
  Draw();
  EXPECT_EQ(RowText(11), Row(kLabelF));
  EXPECT_EQ(RowText(12), Row(forty));
  EXPECT_EQ(RowText(13), Row(std::string(kLabelG) + "<ZAM>"));
  EXPECT_EQ(RowText(14), Row(std::string(kLabelH) + "Y"));
  EXPECT_EQ(RowText(15).substr(0, 11), Blanks(6) + "Press");
}

// B and H are already 1 in a new record, so a typed "y" can only be seen to store something when
// the switches start at 0.
void FlagsOff(SettingsRecord& s) {
  s.BlankBetween = 0;
  s.NewOnly = 0;
  s.MakeAllFiles = 0;
}

// The last function in a case gives only what differs from the starting record. B and E change on
// a lone y or n and keep their value otherwise, so "yes" does nothing. H is different: an entry
// other than y, even an empty one, stores 0. D keeps the first letter, upper-cased, and adds a
// colon, so "e:\stuff" becomes "E:" and an empty entry becomes ":".
const KeyCase kOptionCases[] = {
    {"A upper-cased", "Atxt\r", Unchanged, [](SettingsRecord& s) { s.ListExt = "TXT"; }},
    {"A empty", "a\r", Unchanged, [](SettingsRecord& s) { s.ListExt = ""; }},
    {"B n", "Bn\r", Unchanged, [](SettingsRecord& s) { s.BlankBetween = 0; }},
    {"B y", "By\r", FlagsOff, [](SettingsRecord& s) { s.BlankBetween = 1; }},
    {"B other input unchanged", "Bx\rB\rByes\r", Unchanged, Unchanged},
    {"C upper-cased", "Carj\r", Unchanged, [](SettingsRecord& s) { s.ArchiveExt = "ARJ"; }},
    {"D first letter and colon", "De:\\stuff\r", Unchanged,
     [](SettingsRecord& s) { s.CdDrive = "E:"; }},
    {"D empty", "D\r", Unchanged, [](SettingsRecord& s) { s.CdDrive = ":"; }},
    {"E y", "Ey\r", Unchanged, [](SettingsRecord& s) { s.NewOnly = 1; }},
    {"E other input unchanged", "Ey\rEq\rE\r", Unchanged, [](SettingsRecord& s) { s.NewOnly = 1; }},
    {"E n", "Ey\rEn\r", Unchanged, Unchanged},
    {"F upper-cased", "Fc:\\lists\\cd\r", Unchanged,
     [](SettingsRecord& s) { s.OutDir = "C:\\LISTS\\CD"; }},
    {"G upper-cased", "G<new>\r", Unchanged, [](SettingsRecord& s) { s.FlagText = "<NEW>"; }},
    {"G empty", "G\r", Unchanged, [](SettingsRecord& s) { s.FlagText = ""; }},
    {"H n", "Hn\r", Unchanged, [](SettingsRecord& s) { s.MakeAllFiles = 0; }},
    {"H other letter", "Hx\r", Unchanged, [](SettingsRecord& s) { s.MakeAllFiles = 0; }},
    {"H empty", "H\r", Unchanged, [](SettingsRecord& s) { s.MakeAllFiles = 0; }},
    {"H y", "Hy\r", FlagsOff, [](SettingsRecord& s) { s.MakeAllFiles = 1; }},
};

TEST(FinalScreenTable, WhatEachLetterStores) {
  ExpectKeyTable(RunFinalOptionsScreen, kOptionCases);
}

// Typing starts one column left of the printed value, on the label's last blank. The 29 blanks
// from offset 51 cover columns 52 to 80, so nothing of the old value is left beside a shorter new
// one.
TEST_F(FinalScreen, TypingStartsInColumn52WithTheOldValueBlanked) {
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    ScreenRig r;
    SettingsRecord s;
    r.terminal.TypeKeys(std::string(1, letter) + "\rQ");
    ASSERT_TRUE(RunFinalOptionsScreen(r.console, s).ok()) << letter;
    ASSERT_GE(r.terminal.waits.size(), 2u) << letter;
    // Wait 0 is for the letter and wait 1 for the first key of the entry, when the old value must
    // already be gone.
    const KeyWait& typing = r.terminal.waits[1];
    // A maps to row 6 and H to row 13, which holds while the directory is short enough to stay on
    // its own row.
    EXPECT_EQ(typing.row, letter - 'A' + 6) << letter;
    EXPECT_EQ(typing.col, 52) << letter;
    EXPECT_EQ(typing.row_text.substr(51), Blanks(29)) << letter;
  }
}

TEST_F(FinalScreen, EditedValueShowsOnTheRedraw) {
  ASSERT_TRUE(Run("De:\\stuff\rQ").ok());
  EXPECT_EQ(RowText(9), Row("D - CD-ROM drive letter (IMPORTANT):                E:"));
}

TEST_F(FinalScreen, EnterBlanksBothPromptRows) {
  Result<ScreenExit> exit = Run("\r");
  ASSERT_TRUE(exit.ok());
  EXPECT_EQ(exit.value(), ScreenExit::kEnter);
  EXPECT_EQ(RowText(15), Row(""));
  EXPECT_EQ(RowText(16), Row(""));
  // The cursor stays on row 16, so the blanking must not end that row with a line feed or run on
  // to row 17.
  EXPECT_EQ(rig.console.screen().CursorRow(), 16);
  EXPECT_EQ(rig.console.screen().CursorCol(), 79);
  EXPECT_EQ(RowText(13), Row(std::string(kLabelH) + "Y"));
}

TEST_F(FinalScreen, QuitLeavesThePromptRows) {
  Result<ScreenExit> exit = Run("q");
  ASSERT_TRUE(exit.ok());
  EXPECT_EQ(exit.value(), ScreenExit::kQuit);
  EXPECT_EQ(RowText(16), Row(Blanks(14) + "creating any lists, or ENTER to create listings..."));
}

// F is accepted and the keys run out inside the entry, so the fault has to travel from the line
// input through the key loop to the caller.
TEST_F(FinalScreen, KeyboardFaultIsReturned) {
  Result<ScreenExit> exit = Run("F");
  ASSERT_FALSE(exit.ok());
  EXPECT_EQ(exit.fault().kind, FaultKind::kInputPastEnd);
}

// "x" stores nothing for B, yet the screen is drawn again. Row 5 is blank on the drawn screen, so
// a mark there disappears only through a redraw.
TEST_F(FinalScreen, AnEntryRedraws) {
  rig.terminal.mark_key = "B";
  rig.terminal.mark_row = 5;
  ASSERT_TRUE(Run("Bx\rQ").ok());
  EXPECT_FALSE(rig.MarkSurvived());
}

}  // namespace
}  // namespace zambbs::testing
