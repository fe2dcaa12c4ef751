// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_window.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/screen.h"

namespace zambbs::host {
namespace {

// A screen with some text on each of the rows named, the cursor at row,
// col; the attribute is the program's brown on black.
Screen ScreenWith(std::initializer_list<int> text_rows, int cursor_row, int cursor_col = 1) {
  Screen screen;
  screen.SetAttribute(6);
  screen.Clear();
  for (int row : text_rows) {
    screen.SetCursor(row, 3);
    screen.PutText("text on row " + std::to_string(row));
  }
  screen.SetCursor(cursor_row, cursor_col);
  return screen;
}

std::vector<int> Rows(int first, int last) {
  std::vector<int> rows;
  for (int row = first; row <= last; ++row) rows.push_back(row);
  return rows;
}

Screen ScreenWith(const std::vector<int>& text_rows, int cursor_row) {
  Screen screen = ScreenWith({}, cursor_row);
  for (int row : text_rows) {
    screen.SetCursor(row, 1);
    screen.PutText("x");
  }
  screen.SetCursor(cursor_row, 1);
  return screen;
}

// Each state the program's screen is in, with the rows it uses.
TEST(RowLeftOut, EveryStateOfTheDialogue) {
  struct Case {
    const char* state;
    Screen screen;
    int left_out;
  };
  const Case cases[] = {
      // Banner on 1 and 2, hints from 4, the prompt on 15 with the cursor.
      {"starting-layout prompt", ScreenWith({1, 2, 4, 5, 7, 8, 10, 11, 13, 15}, 15, 28), 25},
      // The import's two lines below the prompt, after a bad .CFG.
      {"bad layout file", ScreenWith({1, 2, 4, 13, 15, 16, 17}, 18), 25},
      // Items A-J on 4-13, the sample from 16, the help on 22 and 23, and
      // the cursor in the field being typed.
      {"layout screen editing a field", ScreenWith({1, 2, 4, 8, 13, 16, 17, 18, 19, 22, 23}, 4, 46),
       25},
      {"layout screen", ScreenWith({1, 2, 4, 13, 16, 17, 18, 22, 23}, 24), 25},
      // The error line on 25 with the cursor after it: the empty row 24
      // gives way, and everything above stays in place.
      {"error line", ScreenWith({1, 2, 4, 13, 16, 17, 18, 22, 23, 25}, 25, 59), 24},
      // The cursor placed on 25 before the error's text is written.
      {"cursor on an empty row 25", ScreenWith({1, 2, 4, 13, 16, 22, 23}, 25), 24},
      {"final screen", ScreenWith({1, 2, 4, 6, 13, 15, 16}, 17), 25},
      {"final screen editing a field", ScreenWith({1, 2, 4, 6, 11, 13, 15, 16}, 11, 52), 25},
      {"status line of the run", ScreenWith({1, 2, 4, 6, 13, 15}, 16), 25},
      {"fatal report", ScreenWith({2, 3}, 4), 25},
      // Text on 25 and on 24 (a sample entry reaching down): the lowest
      // empty row above gives way.
      {"rows 20 to 25 full", ScreenWith({1, 2, 4, 20, 21, 22, 23, 24, 25}, 25), 19},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowLeftOut(c.screen), c.left_out) << c.state;
  }
}

TEST(RowLeftOut, AScreenWithNoEmptyRowLosesItsFirstRow) {
  EXPECT_EQ(RowLeftOut(ScreenWith(Rows(1, 25), 25)), 1);
  EXPECT_EQ(RowLeftOut(ScreenWith(Rows(1, 25), 12)), 1);
  // The cursor on row 1 keeps it, and row 2 goes instead.
  EXPECT_EQ(RowLeftOut(ScreenWith(Rows(1, 25), 1)), 2);
  // An empty row holding the cursor is kept too.
  std::vector<int> all_but_9 = Rows(1, 8);
  for (int row : Rows(10, 25)) all_but_9.push_back(row);
  EXPECT_EQ(RowLeftOut(ScreenWith(all_but_9, 9)), 1);
}

// What shows nothing: blanks, NULs and byte 255 on black, whatever the
// foreground; a blank on a coloured background shows.
TEST(RowLeftOut, OnlyARowThatShowsNothingGivesWay) {
  Screen screen = ScreenWith({1, 22, 23, 25}, 25);
  screen.SetCursor(24, 1);
  screen.PutText(std::string_view("\0\xFF  ", 4));
  screen.SetAttribute(0x0F);
  screen.PutText("   ");
  screen.SetCursor(25, 40);
  EXPECT_TRUE(RowShowsNothing(screen, 24));
  EXPECT_EQ(RowLeftOut(screen), 24);
  screen.SetAttribute(0x40);
  screen.SetCursor(24, 70);
  screen.PutText(" ");
  screen.SetCursor(25, 40);
  EXPECT_FALSE(RowShowsNothing(screen, 24));
  EXPECT_EQ(RowLeftOut(screen), 21);
}

// The promise of the window, over every place of the cursor and many mixes
// of full and empty rows: the cursor's row and a row 25 with text stay in
// view, and what gives way is empty whenever an empty row can give way.
TEST(RowLeftOut, KeepsTheCursorAndTheBottomRowInView) {
  for (unsigned pattern = 0; pattern < 64; ++pattern) {
    std::vector<int> text_rows;
    for (int row = 1; row <= Screen::kRows; ++row) {
      // Rows full or empty in stripes of the pattern's bits.
      if ((pattern >> (row % 6)) & 1u) text_rows.push_back(row);
    }
    for (int cursor_row = 1; cursor_row <= Screen::kRows; ++cursor_row) {
      Screen screen = ScreenWith(text_rows, cursor_row);
      int left_out = RowLeftOut(screen);
      SCOPED_TRACE("pattern " + std::to_string(pattern) + " cursor row " +
                   std::to_string(cursor_row) + " left out " + std::to_string(left_out));
      ASSERT_GE(left_out, 1);
      ASSERT_LE(left_out, Screen::kRows);
      EXPECT_NE(left_out, cursor_row);
      if (!RowShowsNothing(screen, Screen::kRows)) {
        EXPECT_NE(left_out, Screen::kRows);
      }
      bool some_empty_row_may_go = false;
      for (int row = 2; row <= Screen::kRows; ++row) {
        if (row != cursor_row && RowShowsNothing(screen, row)) some_empty_row_may_go = true;
      }
      if (some_empty_row_may_go) {
        EXPECT_TRUE(RowShowsNothing(screen, left_out));
      }
    }
  }
}

TEST(TerminalRowFor, RowsBelowTheLeftOutRowMoveUpOne) {
  const struct {
    int row, left_out, terminal_row;
  } cases[] = {
      {1, 0, 1},    {25, 0, 25},                 // nothing left out
      {1, 25, 1},   {24, 25, 24}, {25, 25, 0},   // row 25 left out
      {23, 24, 23}, {24, 24, 0},  {25, 24, 24},  // the error line
      {1, 1, 0},    {2, 1, 1},    {25, 1, 24},   // row 1 left out
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalRowFor(c.row, c.left_out), c.terminal_row)
        << "row " << c.row << " with " << c.left_out << " left out";
  }
}

TEST(BreakAtWords, TheNoticeBreaksBetweenWords) {
  const std::string notice = TooSmallNotice();
  EXPECT_NE(notice.find("80x24"), std::string::npos);
  EXPECT_NE(notice.find("Q"), std::string::npos);
  for (int width = 12; width <= 120; ++width) {
    std::vector<std::string> lines = BreakAtWords(notice, width);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<size_t>(width)) << width << ": " << line;
      ASSERT_FALSE(line.empty()) << width;
      EXPECT_NE(line.front(), ' ') << width;
      EXPECT_NE(line.back(), ' ') << width;
      joined += (joined.empty() ? "" : " ") + line;
    }
    // Every word whole, in its order: only blanks became line breaks.
    EXPECT_EQ(joined, notice) << width;
  }
  EXPECT_EQ(BreakAtWords(notice, 200).size(), 1u);
}

TEST(BreakAtWords, EdgeCases) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(BreakAtWords("one two three", 7), (Lines{"one two", "three"}));
  EXPECT_EQ(BreakAtWords("  one   two  ", 20), (Lines{"one two"}));
  // A word wider than the terminal is cut where the line ends.
  EXPECT_EQ(BreakAtWords("a terminal", 4), (Lines{"a", "term", "inal"}));
  EXPECT_EQ(BreakAtWords("", 10), Lines{});
  EXPECT_EQ(BreakAtWords("word", 0), Lines{});
}

}  // namespace
}  // namespace zambbs::host
