// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the column layout screen: its rows, the sample entry and the
// overlap check that throws a failing layout away.

#include <gtest/gtest.h>

#include <string>

#include "listing/settings_record.h"
#include "screens/layout_screen.h"
#include "tests/screens/screen_rig.h"

namespace zambbs::testing {
namespace {

constexpr const char* kMainLine = "QBBLZM35.ZIP   654123  11-01-94  QuibbleZOOM VERSION 3.5 <ZAM>";
const std::string kDefaultPrefix = Blanks(31) + "| ";

class LayoutDraw : public ::testing::Test {
 protected:
  void Draw() { DrawColumnLayoutScreen(rig.console, settings); }
  const Screen& screen() const { return rig.console.screen(); }
  std::string RowText(int row) const { return screen().RowText(row); }

  ScreenRig rig;
  SettingsRecord settings;
};

TEST_F(LayoutDraw, DefaultLayoutRowsShowEverySetting) {
  Draw();
  struct Line {
    int row;
    const char* text;
  };
  const Line lines[] = {
      {4, "A - Put filename at column:                   1"},
      {5, "B - Put file size at column:                 21"},
      {6, "C - (L)eft or (R)ight justify size:           R"},
      {7, "D - Put file date at column:                 31"},
      {8, "E - (L)eft or (R)ight justify date:           R"},
      {9, "F - Put program title/version at column:     34"},
      {10, "G - Put single line description at column:    0"},
      {11, "H - Put multiple line description at column: 34"},
      {12, "I - Character to put on multiple lines:       |"},
      {13, "J - Right margin for descriptions:           79"},
  };
  for (const Line& line : lines) EXPECT_EQ(RowText(line.row), Row(line.text)) << "row " << line.row;
  EXPECT_EQ(RowText(3), Row(""));
  EXPECT_EQ(RowText(14), Row(""));
  EXPECT_EQ(RowText(15), Row(""));
}

TEST_F(LayoutDraw, BannerRulerSampleAndPromptsStandOnTheirRows) {
  Draw();
  EXPECT_EQ(RowText(1), Row(Blanks(20) + "ZAM CD-ROM  BBS Utility Program v1.1b"));
  EXPECT_EQ(RowText(16), Row("SAMPLE OUTPUT:"));
  EXPECT_EQ(RowText(17),
            Row("0---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+---8"));
  // The worked example of the composer: a 79-column main line and two
  // continuation lines broken after "package, ".
  EXPECT_EQ(RowText(18), Row(kMainLine));
  EXPECT_EQ(RowText(19), Row(kDefaultPrefix + "QuibbleZOOM is the BEST utilty package, "));
  EXPECT_EQ(RowText(20), Row(kDefaultPrefix + "possibly the ONLY one you need!"));
  EXPECT_EQ(RowText(21), Row(""));
  EXPECT_EQ(
      RowText(22),
      Row(Blanks(2) + "Press 'A' - 'J' to change one of the parameters listed above, 'Q' to quit"));
  EXPECT_EQ(RowText(23),
            Row(Blanks(9) + "the BBS Utility program, or ENTER to start preparing lists!"));
  EXPECT_EQ(RowText(25), Row(""));
}

TEST_F(LayoutDraw, EverythingIsBrownOnBlack) {
  rig.console.SetColours(4, 0, 0);
  Draw();
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col)
      ASSERT_EQ(screen().AttrAt(row, col), 0x06) << "row " << row << " col " << col;
  EXPECT_EQ(rig.terminal.beeps, 0);
  EXPECT_EQ(rig.clock.slept, 0u);
}

TEST_F(LayoutDraw, OverlapShowsTheErrorLinePausesAndRestoresTheLayout) {
  settings.NameCol = 69;  // the name would end in column 80, past the margin
  settings.ListExt = "TXT";
  settings.OutDir = "E:\\LISTS";
  Draw();

  ASSERT_FALSE(rig.clock.snapshots.empty());
  const Screen& paused = rig.clock.snapshots.front();
  const std::string error = "ERROR - Overlapping fields defined.  Restoring defaults...";
  EXPECT_EQ(paused.RowText(25), Row(error));
  for (int col = 1; col <= static_cast<int>(error.size()); ++col)
    ASSERT_EQ(paused.AttrAt(25, col), 0x04) << "col " << col;
  // The rows above were drawn with the failing value before the check ran.
  EXPECT_EQ(paused.RowText(4), Row("A - Put filename at column:                  69"));
  EXPECT_EQ(paused.RowText(18), Row(""));

  EXPECT_EQ(rig.terminal.beeps, 1);
  EXPECT_EQ(rig.clock.slept, 90u);

  SettingsRecord expected;
  expected.ListExt = "TXT";
  expected.OutDir = "E:\\LISTS";
  EXPECT_EQ(settings, expected);

  // Drawn again from the top with the defaults; the error line is gone.
  EXPECT_EQ(RowText(4), Row("A - Put filename at column:                   1"));
  EXPECT_EQ(RowText(18), Row(kMainLine));
  EXPECT_EQ(RowText(25), Row(""));
  EXPECT_EQ(screen().AttrAt(25, 1), 0x06);
}

// Whether a layout passes the overlap check: a refused one costs a beep and
// the 5-second pause and comes back as the defaults.
struct CheckCase {
  const char* name;
  void (*change)(SettingsRecord&);
  bool accepted;
};

const CheckCase kCheckCases[] = {
    {"left size at 13 touches the name in 1-12",
     [](SettingsRecord& s) {
       s.SizeJust = "L";
       s.SizeCol = 13;
     },
     true},
    {"left size at 12 covers the name's last character",
     [](SettingsRecord& s) {
       s.SizeJust = "L";
       s.SizeCol = 12;
     },
     false},
    {"left size in 1-7 before the name at 8",
     [](SettingsRecord& s) {
       s.SizeJust = "L";
       s.SizeCol = 1;
       s.NameCol = 8;
     },
     true},
    {"left size in 1-7 covers the name at 7",
     [](SettingsRecord& s) {
       s.SizeJust = "L";
       s.SizeCol = 1;
       s.NameCol = 7;
     },
     false},
    {"name ending on the margin", [](SettingsRecord& s) { s.NameCol = 68; }, true},
    {"name one column past the margin", [](SettingsRecord& s) { s.NameCol = 69; }, false},
    {"margin 0 with the name shown", [](SettingsRecord& s) { s.RightMargin = 0; }, false},
    {"negative margin", [](SettingsRecord& s) { s.RightMargin = -5; }, false},
    {"right size reaching left of column 1",
     [](SettingsRecord& s) {
       s.SizeCol = 5;
       s.NameCol = 10;
     },
     false},
    {"one-line description over the right size in 15-21",
     [](SettingsRecord& s) { s.ShortDescCol = 20; }, false},
    {"title on the margin is cut to nothing", [](SettingsRecord& s) { s.TitleCol = 79; }, true},
    {"hidden name at the far right", [](SettingsRecord& s) { s.NameCol = -3; }, true},
};

TEST_F(LayoutDraw, OverlapCheckCases) {
  for (const CheckCase& c : kCheckCases) {
    ScreenRig case_rig;
    SettingsRecord s;
    c.change(s);
    SettingsRecord changed = s;
    DrawColumnLayoutScreen(case_rig.console, s);
    if (c.accepted) {
      EXPECT_EQ(case_rig.terminal.beeps, 0) << c.name;
      EXPECT_EQ(case_rig.clock.slept, 0u) << c.name;
      EXPECT_EQ(s, changed) << c.name;
    } else {
      EXPECT_EQ(case_rig.terminal.beeps, 1) << c.name;
      EXPECT_EQ(case_rig.clock.slept, 90u) << c.name;
      EXPECT_EQ(s, SettingsRecord()) << c.name;
      EXPECT_EQ(case_rig.console.screen().RowText(18), Row(kMainLine)) << c.name;
    }
  }
}

// A one-line description loaded together with a title zeroes the title and
// the long description during the sample composition. This draw still shows
// the values it started with; the zeros show from the next draw on.
TEST_F(LayoutDraw, OneLineDescriptionWinsButRowsShowTheOldValuesUntilTheNextDraw) {
  settings.ShortDescCol = 40;
  settings.TitleCol = 34;
  settings.LongDescCol = 34;
  Draw();
  EXPECT_EQ(RowText(9), Row("F - Put program title/version at column:     34"));
  EXPECT_EQ(RowText(11), Row("H - Put multiple line description at column: 34"));
  EXPECT_EQ(settings.TitleCol, 0);
  EXPECT_EQ(settings.LongDescCol, 0);
  EXPECT_EQ(RowText(18), Row("QBBLZM35.ZIP   654123  11-01-94        "
                             "QuibbleZOOM is the ONE utility program!"));
  EXPECT_EQ(RowText(19), Row(""));

  Draw();
  EXPECT_EQ(RowText(9), Row("F - Put program title/version at column:      0"));
  EXPECT_EQ(RowText(11), Row("H - Put multiple line description at column:  0"));
}

TEST_F(LayoutDraw, TitleAtSeventyShowsNineCharacters) {
  settings.TitleCol = 70;
  Draw();
  EXPECT_EQ(RowText(18), Row("QBBLZM35.ZIP   654123  11-01-94" + Blanks(38) + "QuibbleZO"));
}

// The sample breaks its long description at spaces only, so with the window
// ending on the comma of "package," it needs three lines where a list made
// with this layout needs two.
TEST_F(LayoutDraw, LongDescriptionAtFortyBreaksAtSpacesOnly) {
  settings.LongDescCol = 40;
  Draw();
  const std::string prefix = Blanks(37) + "| ";
  EXPECT_EQ(RowText(19), Row(prefix + "QuibbleZOOM is the BEST utilty "));
  EXPECT_EQ(RowText(20), Row(prefix + "package, possibly the ONLY one you "));
  EXPECT_EQ(RowText(21), Row(prefix + "need!"));
  EXPECT_EQ(RowText(22).substr(0, 7), "  Press");
}

TEST_F(LayoutDraw, WideMarginOverflowsItsFieldAndWrapsTheMainLine) {
  settings.RightMargin = 100;
  Draw();
  EXPECT_EQ(RowText(13), Row("J - Right margin for descriptions:           %100"));
  // The 100-column main line runs on over row 19 before its line end, and
  // the 99-column first continuation line over rows 20 and 21.
  EXPECT_EQ(RowText(18), Row(kMainLine));
  EXPECT_EQ(RowText(19), Row(""));
  const std::string cont1 =
      kDefaultPrefix + "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you ";
  EXPECT_EQ(RowText(20), cont1.substr(0, 80));
  EXPECT_EQ(RowText(21), Row(cont1.substr(80)));
}

TEST_F(LayoutDraw, OnlyTheFirstTwoCharactersOfTheContinuationCharacterShow) {
  settings.ContChar = "<=>";
  Draw();
  EXPECT_EQ(RowText(12), Row("I - Character to put on multiple lines:       <="));
  EXPECT_EQ(RowText(19).substr(31, 5), "<=> Q");
}

}  // namespace
}  // namespace zambbs::testing
