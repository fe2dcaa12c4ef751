// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "console/text_channel.h"
#include "tests/fakes/memory_files.h"

namespace zambbs {
namespace {

using testing::MemoryOutput;
using testing::OutputLog;

// A file channel writing into a log, so items can be checked byte for byte.
struct FileTarget {
  OutputLog log;
  // The log is declared before the channel because members are built in declaration order and the
  // channel's output is made from the log. Destruction runs the other way, so the log outlives the
  // channel.
  FileChannel channel{MemoryOutput(log)};
};

TEST(FileItems, IntegerItemWithLineEnd) {
  struct Case {
    int16_t value;
    const char* expected;
  };
  // The text is a blank or a minus sign, the digits and one trailing blank. The magnitude of
  // -32768 does not fit an int16_t, so this value checks that the sign is handled without negating
  // in that type.
  const Case cases[] = {{79, " 79 \r\n"}, {0, " 0 \r\n"}, {-1, "-1 \r\n"}, {-32768, "-32768 \r\n"}};
  for (const Case& c : cases) {
    FileTarget file;
    WriteIntegerItem(file.channel, c.value);
    EndLine(file.channel);
    EXPECT_EQ(file.log.bytes, c.expected) << "value " << c.value;
  }
}

TEST(FileItems, LongTextNeverBreaksTheLine) {
  FileTarget file;
  WriteTextItem(file.channel, std::string(70, 'a'));
  WriteTextItem(file.channel, std::string(70, 'b'));
  EXPECT_EQ(file.log.bytes, std::string(70, 'a') + std::string(70, 'b'));
  // The column runs on past 80 because a file has no row width to wrap at.
  EXPECT_EQ(file.channel.OutColumn(), 140);
}

TEST(FileItems, NextZoneWritesBlanksToTheNextZone) {
  struct Case {
    int column;
    size_t blanks;
  };
  // The blanks are 14 - column % 14, so 78 gives 14 - 8 = 6. A column already on a zone start,
  // such as 14, still moves a whole zone on.
  const Case cases[] = {{0, 14}, {1, 13}, {13, 1}, {14, 14}, {78, 6}, {200, 10}};
  for (const Case& c : cases) {
    FileTarget file;
    WriteTextItem(file.channel, std::string(static_cast<size_t>(c.column), 'x'));
    NextZone(file.channel);
    EXPECT_EQ(file.log.bytes,
              std::string(static_cast<size_t>(c.column), 'x') + std::string(c.blanks, ' '))
        << "column " << c.column;
  }
}

// The separator line of the combined report: the zone after 78 columns adds
// six blanks, the last item one more.
TEST(FileItems, SeparatorLineIs85Bytes) {
  FileTarget file;
  WriteTextItem(file.channel, " ");
  WriteTextItem(file.channel, std::string(77, '-'));
  NextZone(file.channel);
  WriteTextItem(file.channel, " ");
  EndLine(file.channel);
  EXPECT_EQ(file.log.bytes, " " + std::string(77, '-') + std::string(7, ' ') + "\r\n");
}

TEST(FileItems, EmptyStatementWritesJustTheLineEnd) {
  FileTarget file;
  WriteTextItem(file.channel, "");
  EndLine(file.channel);
  EXPECT_EQ(file.log.bytes, "\r\n");
}

class ConsoleItems : public ::testing::Test {
 protected:
  // Puts the cursor on row 5 at the given OutColumn.
  void At(int out_column) { screen.SetCursor(5, out_column + 1); }

  Screen screen;
  ConsoleChannel channel{screen};
};

// 60 + 30 = 90 is past column 80, so the row ends before the text and no part of it lands on row
// 5.
TEST_F(ConsoleItems, TextTooLongForTheRestOfTheLineStartsANewRow) {
  At(60);
  WriteTextItem(channel, std::string(30, 'a'));
  EXPECT_EQ(screen.RowText(5), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(6), std::string(30, 'a') + std::string(50, ' '));
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorCol(), 31);
}

// 60 + 20 = 80 fills the row exactly, which still counts as fitting. Writing column 80 moves the
// cursor to the next row at once.
TEST_F(ConsoleItems, TextThatJustFitsStaysOnTheRow) {
  At(60);
  WriteTextItem(channel, std::string(20, 'a'));
  EXPECT_EQ(screen.RowText(5), std::string(60, ' ') + std::string(20, 'a'));
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorCol(), 1);
}

// At column 0 a new row would give no more room, so the text starts where it is and wraps after 80
// bytes.
TEST_F(ConsoleItems, LongTextAtColumnZeroRunsOnOverRows) {
  At(0);
  WriteTextItem(channel, std::string(100, 'a'));
  EXPECT_EQ(screen.RowText(5), std::string(80, 'a'));
  EXPECT_EQ(screen.RowText(6), std::string(20, 'a') + std::string(60, ' '));
}

// The trailing blank of the integer text counts in the line-room test.
TEST_F(ConsoleItems, IntegerItemCountsItsTrailingBlank) {
  // 77 + 4 = 81 does not fit, though the text without its trailing blank would end at 80. From 76
  // the four bytes end exactly at 80.
  At(77);
  WriteIntegerItem(channel, 79);
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.RowText(6).substr(0, 4), " 79 ");
  At(76);
  WriteIntegerItem(channel, 12);
  EXPECT_EQ(screen.RowText(5).substr(76), " 12 ");
}

TEST_F(ConsoleItems, ColumnItem) {
  struct Case {
    int start_column;  // OutColumn before the item
    int n;
    int row;  // where the cursor ends
    int col;
  };
  // A target below 1 counts as 1, and one above 80 wraps to (n - 1) % 80 + 1, so 90 becomes 10. If
  // the wrapped target lies left of the cursor, the cursor goes to that column on the next row, as
  // from 20 to 90. A target equal to the cursor's column, 11 after OutColumn 10, stays on the row.
  const Case cases[] = {
      {0, 21, 5, 21}, {0, 1, 5, 1},  {0, 0, 5, 1},   {0, -7, 5, 1},   {10, 11, 5, 11},
      {10, 5, 6, 5},  {0, 81, 5, 1}, {0, 90, 5, 10}, {20, 90, 6, 10}, {0, 80, 5, 80},
  };
  for (const Case& c : cases) {
    Screen fresh;
    ConsoleChannel console(fresh);
    fresh.SetCursor(5, c.start_column + 1);
    WriteColumnItem(console, c.n);
    EXPECT_EQ(fresh.CursorRow(), c.row) << "from " << c.start_column << " to " << c.n;
    EXPECT_EQ(fresh.CursorCol(), c.col) << "from " << c.start_column << " to " << c.n;
  }
}

TEST_F(ConsoleItems, NextZoneEndsTheLineWhenNoWholeZoneIsLeft) {
  struct Case {
    int column;
    int row;
    int col;
  };
  // 52 + 4 + 14 = 70 fits; 56 + 14 + 14 = 84 does not.
  const Case cases[] = {{0, 5, 15}, {52, 5, 57}, {56, 6, 1}, {65, 6, 1}, {14, 5, 29}};
  for (const Case& c : cases) {
    Screen fresh;
    ConsoleChannel console(fresh);
    fresh.SetCursor(5, c.column + 1);
    NextZone(console);
    EXPECT_EQ(fresh.CursorRow(), c.row) << "column " << c.column;
    EXPECT_EQ(fresh.CursorCol(), c.col) << "column " << c.column;
  }
}

}  // namespace
}  // namespace zambbs
