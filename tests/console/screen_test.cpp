// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zambbs {
namespace {

// Writes a label at column 1 of every row, without scrolling.
void LabelRows(Screen& screen) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    screen.SetCursor(row, 1);
    screen.PutText("row" + std::to_string(row));
  }
}

// A full 80-column row as RowText returns it: row 7 gives "row7" and 76 blanks.
std::string Label(int row) {
  std::string text = "row" + std::to_string(row);
  return text + std::string(80 - text.size(), ' ');
}

TEST(Screen, StartsBlankInLightGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.AttrAt(25, 80), 7);
  EXPECT_EQ(screen.Attribute(), 7);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST(Screen, ClearFillsWithBlanksInTheCurrentAttribute) {
  Screen screen;
  LabelRows(screen);
  // The labels were written in attribute 7, so finding 0x1e afterwards shows that Clear rewrites
  // the attributes along with the bytes.
  screen.SetAttribute(0x1e);
  screen.Clear();
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(screen.AttrAt(row, 1), 0x1e) << "row " << row;
  }
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST(Screen, BytesGoInTheCurrentAttributeAndWrapAfterColumn80) {
  Screen screen;
  screen.SetAttribute(6);
  screen.SetCursor(3, 79);
  // "a" and "b" fill columns 79 and 80 of row 3, and "c" goes on at column 1 of row 4.
  screen.PutText("abc");
  EXPECT_EQ(screen.RowText(3).substr(78), "ab");
  EXPECT_EQ(screen.RowText(4).substr(0, 1), "c");
  EXPECT_EQ(screen.AttrAt(3, 79), 6);
  EXPECT_EQ(screen.AttrAt(4, 1), 6);
  // Nothing was written here, so the cell keeps the starting attribute: SetAttribute colours later
  // output only.
  EXPECT_EQ(screen.AttrAt(4, 2), 7);
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorCol(), 2);
}

TEST(Screen, LineEndOnRow24ScrollsRows1To24AndLeavesRow25) {
  Screen screen;
  LabelRows(screen);
  // Set after the labels are written, so the row that scrolling blanks (0x40) can be told from the
  // rows that were moved or left alone (7).
  screen.SetAttribute(0x40);
  screen.SetCursor(24, 10);
  screen.NewLine();
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(screen.RowText(row), Label(row + 1)) << "row " << row;
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.AttrAt(24, 1), 0x40);
  EXPECT_EQ(screen.RowText(25), Label(25));
  EXPECT_EQ(screen.AttrAt(25, 10), 7);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST(Screen, TextRunningPastRow24ScrollsToo) {
  Screen screen;
  LabelRows(screen);
  screen.SetCursor(24, 80);
  // "x" takes the last cell of row 24 and "y" needs a new row. One scroll carries "x" up to column
  // 80 of row 23, and "y" opens row 24.
  screen.PutText("xy");
  EXPECT_EQ(screen.RowText(1), Label(2));
  EXPECT_EQ(screen.RowText(23).substr(79), "x");
  EXPECT_EQ(screen.RowText(24).substr(0, 2), "y ");
  EXPECT_EQ(screen.RowText(25), Label(25));
}

TEST(Screen, Row25NeverScrolls) {
  Screen screen;
  LabelRows(screen);
  screen.SetCursor(25, 1);
  screen.NewLine();
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 1);
  screen.SetCursor(25, 80);
  screen.PutText("ab");
  EXPECT_EQ(screen.CursorRow(), 25);
  // "a" went into column 80, and "b" wrapped to column 1 of the same row, over the "r" of "row25".
  EXPECT_EQ(screen.RowText(25).substr(0, 2), "bo");
  EXPECT_EQ(screen.RowText(25).substr(79), "a");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.RowText(row), Label(row)) << "row " << row;
}

TEST(Screen, EveryChangeBumpsTheGeneration) {
  Screen screen;
  uint64_t seen = screen.Generation();
  // Tells whether the generation moved since the last call and then remembers the new value, so
  // each check covers only the screen call just before it.
  auto changed = [&] {
    bool moved = screen.Generation() != seen;
    seen = screen.Generation();
    return moved;
  };
  screen.PutByte('a');
  EXPECT_TRUE(changed());
  screen.NewLine();
  EXPECT_TRUE(changed());
  screen.SetCursor(3, 3);
  EXPECT_TRUE(changed());
  screen.SetCursorVisible(true);
  EXPECT_TRUE(changed());
  screen.SetBorder(16);
  EXPECT_TRUE(changed());
  screen.Clear();
  EXPECT_TRUE(changed());
  // No screen call came in between, so reading the generation does not itself count as a change.
  EXPECT_FALSE(changed());
}

}  // namespace
}  // namespace zambbs
