// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_terminal.h"

namespace zambbs {
namespace {

using testing::FakeClock;
using testing::FakeTerminal;

// A keyboard that answers "no key yet" for a given number of polls before
// each queued key, and records the timeouts it was asked to wait.
class SlowTerminal : public FakeTerminal {
 public:
  // Idle answers are used up first, and the timeout is recorded on every call, so the length of
  // timeouts is the number of polls made.
  Result<std::string> NextKey(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (idle_polls > 0) {
      --idle_polls;
      return std::string();
    }
    // An empty queue also reads as "no key yet" here, where the plain FakeTerminal reports the end
    // of the keyboard as a fault.
    if (keys.empty()) return std::string();
    return FakeTerminal::NextKey(timeout_ms);
  }
  // Counted down by the polls and not refilled, so it covers the whole test unless set again.
  int idle_polls = 0;
  std::vector<int> timeouts;
};

class ConsoleTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: console needs terminal and clock, and screen
  // is taken from console, so this order must stay.
  FakeTerminal terminal;
  FakeClock clock;
  Console console{terminal, clock};
  Screen& screen = console.screen();
};

TEST_F(ConsoleTest, SetColoursAttributeAndBorder) {
  struct Case {
    int foreground, background, border;
    int attribute, shown_border;
  };
  // The attribute is the foreground's low four bits, plus 16 times the background's low three,
  // plus 128 when the foreground is 16 or more. So 20 on 1 gives 4 + 16 + 128 = 148. A background
  // of 8 or more adds 16 to the border instead: 31 on 15 with border 3 gives 255 and 19.
  const Case cases[] = {
      {6, 0, 0, 6, 0},    {4, 0, 0, 4, 0},    {7, 0, 0, 7, 0},      {14, 1, 0, 30, 0},
      {15, 9, 0, 31, 16}, {20, 1, 0, 148, 0}, {31, 15, 3, 255, 19}, {0, 8, 0, 0, 16},
  };
  for (const Case& c : cases) {
    console.SetColours(c.foreground, c.background, c.border);
    EXPECT_EQ(screen.Attribute(), c.attribute) << c.foreground << " on " << c.background;
    EXPECT_EQ(screen.Border(), c.shown_border) << c.foreground << " on " << c.background;
  }
}

TEST_F(ConsoleTest, SetColoursLeavesCellsOnScreenAsTheyWere) {
  screen.PutText("x");
  console.SetColours(4, 0, 0);
  screen.PutText("y");
  // A cell keeps the attribute it was written with; 7 is the one in force before any colours are
  // set.
  EXPECT_EQ(screen.AttrAt(1, 1), 7);
  EXPECT_EQ(screen.AttrAt(1, 2), 4);
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentColoursAndHomesTheCursor) {
  console.SetColours(6, 0, 0);
  console.PlaceCursor(10, 10);
  console.ClearScreen();
  // The last cell stands for the whole screen having been filled with the new attribute.
  EXPECT_EQ(screen.AttrAt(25, 80), 6);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(ConsoleTest, PlaceCursorHidesIt) {
  // Made visible first, so that the check below can tell hiding from a cursor that was never
  // shown.
  screen.SetCursorVisible(true);
  console.PlaceCursor(25, 80);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 80);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST_F(ConsoleTest, SaveUserColoursReadsTheAttributeUnderTheCursor) {
  struct Case {
    uint8_t attribute;
    int foreground, background;
  };
  // Here bit 7 is read as a bright background, not as blinking: 159 is 128 + 16 + 15, which gives
  // foreground 15 and background 1 + 8 = 9.
  const Case cases[] = {{7, 7, 0}, {30, 14, 1}, {159, 15, 9}};
  for (const Case& c : cases) {
    screen.SetAttribute(c.attribute);
    // Clearing puts the attribute into the cells, and the saved colours are read from the cell
    // under the cursor.
    console.ClearScreen();
    console.PlaceCursor(1, 1);
    console.SaveUserColours();
    EXPECT_EQ(console.user_colours().foreground, c.foreground) << "attribute " << int{c.attribute};
    EXPECT_EQ(console.user_colours().background, c.background) << "attribute " << int{c.attribute};
  }
}

// The blink bit of the saved attribute is not given back, and the bright
// background only reaches the border.
TEST_F(ConsoleTest, RestoringColoursOf159GivesAttribute31AndBorder16) {
  screen.SetAttribute(159);
  console.ClearScreen();
  console.SaveUserColours();
  console.SetColours(6, 0, 0);
  screen.PutText("program text");
  console.RestoreUserColours();
  EXPECT_EQ(screen.Attribute(), 31);
  EXPECT_EQ(screen.Border(), 16);
  // Restoring the colours clears the screen as well, so the program's text is gone.
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.AttrAt(1, 1), 31);
  EXPECT_EQ(screen.AttrAt(25, 80), 31);
}

TEST_F(ConsoleTest, WriteCentredLineStartColumns) {
  struct Case {
    size_t length;
    int start_col;
  };
  // The start column is 40 less half the length, rounded down and never below 1. A length of 37
  // gives 21.5, so 21; 79 gives 0.5 and is held at 1.
  const Case cases[] = {{37, 21}, {28, 26}, {73, 3}, {59, 10}, {79, 1}, {78, 1}, {1, 39}, {0, 40}};
  for (const Case& c : cases) {
    console.ClearScreen();
    console.WriteCentredLine(std::string(c.length, 'x'));
    std::string expected =
        std::string(static_cast<size_t>(c.start_col - 1), ' ') + std::string(c.length, 'x');
    // RowText gives all 80 columns, so the expected text is padded with blanks to match.
    expected.resize(80, ' ');
    EXPECT_EQ(screen.RowText(1), expected) << "length " << c.length;
    EXPECT_EQ(screen.CursorRow(), 2) << "length " << c.length;
    EXPECT_EQ(screen.CursorCol(), 1) << "length " << c.length;
  }
}

TEST_F(ConsoleTest, WriteCentredLineOf80And100Bytes) {
  console.ClearScreen();
  console.WriteCentredLine(std::string(80, 'a'));
  EXPECT_EQ(screen.RowText(1), std::string(80, 'a'));
  console.ClearScreen();
  console.WriteCentredLine(std::string(100, 'b'));
  EXPECT_EQ(screen.RowText(1), std::string(80, 'b'));
  // Text past column 80 runs on at the start of the next row, and the line end then moves the
  // cursor to row 3.
  EXPECT_EQ(screen.RowText(2), std::string(20, 'b') + std::string(60, ' '));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(ConsoleTest, BannerLinesStandOnRows1And2) {
  console.ClearScreen();
  console.WriteCentredLine("ZAM CD-ROM  BBS Utility Program v1.1b");
  console.WriteCentredLine(std::string(28, 'n'));
  // substr counts from 0, so index 20 is column 21 and index 25 below is column 26.
  EXPECT_EQ(screen.RowText(1).substr(20, 37), "ZAM CD-ROM  BBS Utility Program v1.1b");
  EXPECT_EQ(screen.RowText(2).substr(25, 28), std::string(28, 'n'));
}

TEST_F(ConsoleTest, BeepGoesToTheTerminalAndLeavesTheScreen) {
  uint64_t generation = screen.Generation();
  console.Beep();
  EXPECT_EQ(terminal.beeps, 1);
  // An unchanged generation shows that the beep did not touch the screen.
  EXPECT_EQ(screen.Generation(), generation);
}

TEST_F(ConsoleTest, PauseAcrossMidnightEnds90TicksLater) {
  // A second is 18 ticks, so five are 90. Starting 10 ticks before midnight, the count wraps to 0
  // and ends at 80.
  clock.now = TickClock::kTicksPerDay - 10;
  console.PauseSeconds(5);
  EXPECT_EQ(clock.now, 80u);
  EXPECT_EQ(clock.slept, 90u);
  // The screen is shown before the wait, so the user sees what the pause is for.
  EXPECT_EQ(terminal.presents, 1);
}

TEST_F(ConsoleTest, PauseOfZeroReturnsAtOnce) {
  clock.now = 500;
  console.PauseSeconds(0);
  EXPECT_EQ(clock.slept, 0u);
  EXPECT_EQ(clock.now, 500u);
}

// A clock whose pauses are shorter than asked, as a real one woken early.
class ShortSleepClock : public FakeClock {
 public:
  // Caps each sleep at 7 ticks, so a longer pause passes only if the console checks the clock and
  // sleeps again.
  void SleepTicks(uint32_t ticks) override { FakeClock::SleepTicks(ticks > 7 ? 7 : ticks); }
};

TEST(PauseSeconds, KeepsWaitingWhenSleepsEndEarly) {
  FakeTerminal terminal;
  ShortSleepClock clock;
  clock.now = TickClock::kTicksPerDay - 20;
  Console console(terminal, clock);
  console.PauseSeconds(2);
  // Two seconds are 36 ticks, which takes at least six sleeps of 7 or fewer. From 20 ticks before
  // midnight the clock ends at 16.
  EXPECT_EQ(clock.slept, 36u);
  EXPECT_EQ(clock.now, 16u);
}

TEST(PollKey, GivesTheEmptyTextWithoutWaitingAndExtendedKeysAsTwoBytes) {
  SlowTerminal terminal;
  FakeClock clock;
  Console console(terminal, clock);
  Result<std::string> none = console.PollKey();
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), "");
  terminal.TypeExtended(72);
  Result<std::string> arrow = console.PollKey();
  ASSERT_TRUE(arrow.ok());
  // The length is given because the text starts with a zero byte, which would otherwise end the
  // literal; 0x48 is 72, the code typed above.
  EXPECT_EQ(arrow.value(), std::string("\0\x48", 2));
  // A timeout of 0 on both polls shows that PollKey asks the terminal not to wait.
  EXPECT_EQ(terminal.timeouts, (std::vector<int>{0, 0}));
  EXPECT_EQ(clock.slept, 0u);
}

TEST(WaitForKey, WaitsWithATimeoutUntilAKeyComes) {
  SlowTerminal terminal;
  FakeClock clock;
  Console console(terminal, clock);
  terminal.idle_polls = 3;
  terminal.TypeKeys("q");
  Result<std::string> key = console.WaitForKey();
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key.value(), "q");
  // Three idle answers and then the key make four polls.
  ASSERT_EQ(terminal.timeouts.size(), 4u);
  // A timeout above 0 lets the terminal do the waiting, so the loop does not spin.
  for (int timeout : terminal.timeouts) EXPECT_GT(timeout, 0);
  EXPECT_GE(terminal.presents, 1);
}

TEST_F(ConsoleTest, WaitForKeyPassesOnTheEndOfTheKeyboard) {
  Result<std::string> key = console.WaitForKey();
  ASSERT_FALSE(key.ok());
  // The fault reaches the caller with its message unchanged instead of being taken for "no key
  // yet", which would wait for ever.
  EXPECT_EQ(key.fault().message(), "Input past end of file");
}

TEST_F(ConsoleTest, ShowErrorLineOnRow25InRedWithoutScrolling) {
  console.SetColours(6, 0, 0);
  console.ClearScreen();
  // Each row gets its own text, so a scroll by even one row would show in the comparison at the
  // end.
  for (int row = 1; row <= 24; ++row) {
    console.PlaceCursor(row, 1);
    screen.PutText("line " + std::to_string(row));
  }
  std::vector<std::string> before;
  for (int row = 1; row <= 24; ++row) before.push_back(screen.RowText(row));

  const std::string message = "Fields overlap - layout reset to defaults";
  console.ShowErrorLine(message);

  EXPECT_EQ(terminal.beeps, 1);
  EXPECT_EQ(clock.slept, 90u);
  EXPECT_EQ(screen.RowText(25).substr(0, message.size()), message);
  EXPECT_EQ(screen.AttrAt(25, 1), 4);
  EXPECT_EQ(screen.AttrAt(25, static_cast<int>(message.size())), 4);
  // Only the message's own cells turn red; the rest of row 25 keeps the cleared screen's attribute
  // 6.
  EXPECT_EQ(screen.AttrAt(25, static_cast<int>(message.size()) + 1), 6);
  EXPECT_EQ(screen.CursorRow(), 25);
  // The cursor stays right behind the message, with no line end, which on the bottom row would
  // scroll the screen.
  EXPECT_EQ(screen.CursorCol(), static_cast<int>(message.size()) + 1);
  EXPECT_FALSE(screen.CursorVisible());
  // The error colour stays in force afterwards, so a caller that goes on drawing has to set its
  // own colours again.
  EXPECT_EQ(screen.Attribute(), 4);
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(screen.RowText(row), before[static_cast<size_t>(row - 1)]);
  // The user saw the line during the pause.
  EXPECT_EQ(terminal.last_presented.RowText(25), screen.RowText(25));
}

TEST_F(ConsoleTest, PresentShowsTheScreenAsItStands) {
  screen.PutText("shown");
  console.Present();
  EXPECT_EQ(terminal.presents, 1);
  EXPECT_EQ(terminal.last_presented.RowText(1).substr(0, 5), "shown");
}

TEST_F(ConsoleTest, ChannelOutColumnFollowsTheCursor) {
  console.PlaceCursor(4, 46);
  // OutColumn counts from 0 and the cursor from 1, so column 46 reads as 45.
  EXPECT_EQ(console.channel().OutColumn(), 45);
  EXPECT_TRUE(console.channel().IsConsole());
}

}  // namespace
}  // namespace zambbs
