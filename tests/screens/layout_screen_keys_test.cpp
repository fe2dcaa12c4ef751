// SPDX-License-Identifier: GPL-3.0-or-later
// The key loop of the column layout screen: what each letter stores, which
// keys leave, and when the screen is drawn again.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/result.h"
#include "listing/settings_record.h"
#include "screens/layout_screen.h"
#include "tests/screens/screen_rig.h"

namespace zambbs::testing {
namespace {

// Drives the column layout screen with scripted keys and checks how it is left, what the record
// holds and what the redraw shows. An entry is a letter, some text and ENTER; the screen is then
// drawn again, which also runs the overlap check on the new layout. Two kinds of refusal must be
// told apart: a number outside 16 bits beeps and leaves the record alone, while an overlapping
// layout beeps, pauses and brings back the defaults. Scripts end with Q or ENTER unless a keyboard
// fault is wanted.
class LayoutKeys : public ::testing::Test {
 protected:
  Result<ScreenExit> Run(std::string_view keys) {
    rig.terminal.TypeKeys(keys);
    return RunColumnLayoutScreen(rig.console, settings);
  }
  std::string RowText(int row) const { return rig.console.screen().RowText(row); }

  ScreenRig rig;
  SettingsRecord settings;
};

TEST_F(LayoutKeys, EnterAndQLeave) {
  {
    ScreenRig r;
    SettingsRecord s;
    r.terminal.TypeKeys("\r");
    Result<ScreenExit> exit = RunColumnLayoutScreen(r.console, s);
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit.value(), ScreenExit::kEnter);
  }
  for (const char* quit : {"Q", "q"}) {
    ScreenRig r;
    SettingsRecord s;
    r.terminal.TypeKeys(quit);
    Result<ScreenExit> exit = RunColumnLayoutScreen(r.console, s);
    ASSERT_TRUE(exit.ok()) << quit;
    EXPECT_EQ(exit.value(), ScreenExit::kQuit) << quit;
  }
}

// The empty script runs out while the loop waits for a letter, and "A12" runs out inside a number
// that ENTER never closed. Both must come back as the same fault.
TEST_F(LayoutKeys, KeyboardFaultIsReturned) {
  for (const char* keys : {"", "A12"}) {
    ScreenRig r;
    SettingsRecord s;
    r.terminal.TypeKeys(keys);
    Result<ScreenExit> exit = RunColumnLayoutScreen(r.console, s);
    ASSERT_FALSE(exit.ok()) << keys;
    EXPECT_EQ(exit.fault().kind, FaultKind::kInputPastEnd) << keys;
  }
}

// Title moved right so that left-justified size and date fit.
void RoomForLeft(SettingsRecord& s) { s.TitleCol = 60; }

// Each case types its keys on top of the starting layout, then Q.
const KeyCase kEditCases[] = {
    {"letter then ENTER gives 0", "A\r", Unchanged, [](SettingsRecord& s) { s.NameCol = 0; }, 0},
    {"lower-case letter", "a\r", Unchanged, [](SettingsRecord& s) { s.NameCol = 0; }, 0},
    {"blanks inside a number", "B2 2\r", Unchanged, [](SettingsRecord& s) { s.SizeCol = 22; }, 0},
    {"half rounds to even", "F40.5\r", Unchanged, [](SettingsRecord& s) { s.TitleCol = 40; }, 0},
    {"trailing letters ignored", "J78xy\r", Unchanged,
     [](SettingsRecord& s) { s.RightMargin = 78; }, 0},
    {"G hides title and long description", "G34\r", Unchanged,
     [](SettingsRecord& s) {
       // The one-line description replaces the title and the long description, so storing its
       // column sets the other two to 0.
       s.ShortDescCol = 34;
       s.TitleCol = 0;
       s.LongDescCol = 0;
     },
     0},
    {"G empty hides all three", "G\r", Unchanged,
     [](SettingsRecord& s) {
       // An empty entry counts as 0 and still clears the other two. ShortDescCol is 0 by default,
       // so it needs no line here.
       s.TitleCol = 0;
       s.LongDescCol = 0;
     },
     0},
    {"H hides the one-line description", "G34\rH40\r", Unchanged,
     [](SettingsRecord& s) {
       // H puts ShortDescCol back to its default 0, which is why it is not listed. The title
       // cleared by G stays at 0; H does not bring it back.
       s.TitleCol = 0;
       s.LongDescCol = 40;
     },
     0},
    {"C and E take l and r in either case", "El\rcl\r", RoomForLeft,
     [](SettingsRecord& s) {
       // Left-justified at 31, the date fills columns 31 to 38 and would run over a title at 34.
       // Without RoomForLeft the overlap check would restore the defaults and both "L" values
       // would be lost.
       s.SizeJust = "L";
       s.DateJust = "L";
     },
     0},
    {"C and E ignore anything else", "Cx\rC\rErr\rE L\r", Unchanged, Unchanged, 0},
    {"I as typed", "Iab\r", Unchanged, [](SettingsRecord& s) { s.ContChar = "ab"; }, 0},
    {"I empty", "I\r", Unchanged, [](SettingsRecord& s) { s.ContChar = ""; }, 0},
    {"number too large for 16 bits", "A99999\r", Unchanged, Unchanged, 1},
    {"half past the 16-bit range", "J32767.5\r", Unchanged, Unchanged, 1},
    {"G out of range changes nothing", "G99999\r", Unchanged, Unchanged, 1},
    {"H out of range changes nothing", "G34\rH-40000\r", Unchanged,
     [](SettingsRecord& s) {
       // The range check has to come before the clearing: -40000 is below -32768, so the one-line
       // description at 34 from the first entry must survive.
       s.ShortDescCol = 34;
       s.TitleCol = 0;
       s.LongDescCol = 0;
     },
     1},
};

// The number cases fix the rounding as well: 40.5 goes to the even 40, but 32767.5 goes to 32768,
// one past the largest 16-bit value, and is refused.
TEST(LayoutKeysTable, WhatEachLetterStores) {
  // None of these layouts fails the overlap check, so nothing pauses.
  ExpectKeyTable(RunColumnLayoutScreen, kEditCases);
}

TEST_F(LayoutKeys, TypingStartsInColumn46OfTheItemRowWithTheOldValueBlanked) {
  for (char letter = 'A'; letter <= 'J'; ++letter) {
    ScreenRig r;
    SettingsRecord s;
    r.terminal.TypeKeys(std::string(1, letter) + "\rQ");
    ASSERT_TRUE(RunColumnLayoutScreen(r.console, s).ok()) << letter;
    // Wait 0 is for the letter, wait 1 for the first key of the typed line.
    ASSERT_GE(r.terminal.waits.size(), 2u) << letter;
    const KeyWait& typing = r.terminal.waits[1];
    // A maps to row 4 and J to row 13.
    EXPECT_EQ(typing.row, letter - 'A' + 4) << letter;
    EXPECT_EQ(typing.col, 46) << letter;
    EXPECT_EQ(typing.row_text.substr(45, 3), "   ") << letter;
  }
}

// The key handler has already cleared title and long description when the redraw starts, so rows 9
// and 11 show 0 at once. Without a long description the sample has no continuation lines.
TEST_F(LayoutKeys, OneLineDescriptionAt34ShowsOnTheRedraw) {
  ASSERT_TRUE(Run("G34\rQ").ok());
  EXPECT_EQ(RowText(9), Row("F - Put program title/version at column:      0"));
  EXPECT_EQ(RowText(10), Row("G - Put single line description at column:   34"));
  EXPECT_EQ(RowText(11), Row("H - Put multiple line description at column:  0"));
  EXPECT_EQ(RowText(18),
            Row("QBBLZM35.ZIP   654123  11-01-94  QuibbleZOOM is the ONE utility program!"));
  EXPECT_EQ(RowText(19), Row(""));
  EXPECT_EQ(RowText(20), Row(""));
}

// The right-justified size covers columns 15 to 21, so a description at 20 runs into it. The
// restore also brings back the title and long description that G had cleared.
TEST_F(LayoutKeys, OneLineDescriptionOverTheSizeIsRefusedAndTheDefaultsReturn) {
  ASSERT_TRUE(Run("G20\rQ").ok());
  EXPECT_EQ(settings, SettingsRecord());
  EXPECT_EQ(rig.terminal.beeps, 1);
  EXPECT_EQ(rig.clock.slept, 90u);
  EXPECT_EQ(RowText(10), Row("G - Put single line description at column:    0"));
}

TEST_F(LayoutKeys, EmptyOneLineDescriptionLeavesNameSizeAndDate) {
  ASSERT_TRUE(Run("G\rQ").ok());
  EXPECT_EQ(RowText(18), Row("QBBLZM35.ZIP   654123  11-01-94"));
  EXPECT_EQ(RowText(19), Row(""));
}

// Text normally starts in column 34, after "| " in 32 and 33. The second character pushes it to
// column 35.
TEST_F(LayoutKeys, TwoCharacterContinuationShiftsTheTextRight) {
  ASSERT_TRUE(Run("I|>\rQ").ok());
  EXPECT_EQ(settings.ContChar, "|>");
  EXPECT_EQ(RowText(12), Row("I - Character to put on multiple lines:       |>"));
  EXPECT_EQ(RowText(19).substr(0, 37), Blanks(31) + "|> Qui");
}

// The field is two digits wide; 100 is stored and accepted, and the percent sign only marks that
// it did not fit.
TEST_F(LayoutKeys, MarginOf100ShowsWithAPercentSign) {
  ASSERT_TRUE(Run("J100\rQ").ok());
  EXPECT_EQ(RowText(13), Row("J - Right margin for descriptions:           %100"));
}

// The mark is tied to the ENTER that closes the refused entry, so its loss shows a redraw after
// the refusal.
TEST_F(LayoutKeys, OverflowIsRefusedWithABeepAndARedraw) {
  rig.terminal.mark_key = "\r";
  rig.terminal.mark_row = 3;
  ASSERT_TRUE(Run("A99999\rQ").ok());
  EXPECT_EQ(settings.NameCol, 1);
  EXPECT_EQ(rig.terminal.beeps, 1);
  EXPECT_FALSE(rig.MarkSurvived());
  EXPECT_EQ(RowText(4), Row("A - Put filename at column:                   1"));
}

// An empty entry for C changes no setting but still causes a redraw.
TEST_F(LayoutKeys, AnAcceptedEntryRedraws) {
  rig.terminal.mark_key = "C";
  ASSERT_TRUE(Run("C\rQ").ok());
  EXPECT_FALSE(rig.MarkSurvived());
}

}  // namespace
}  // namespace zambbs::testing
