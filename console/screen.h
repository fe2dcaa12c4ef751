// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 25x80 text screen as plain data: cells of a byte and an attribute, a
// cursor, and the current attribute in which text, clears and scrolls are
// written. Rows and columns count from 1. Rows 1 to 24 scroll; row 25 never does.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zambbs {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kScrollRows = 24;

  const Cell& CellAt(int row, int col) const;
  uint8_t AttrAt(int row, int col) const { return CellAt(row, col).attr; }
  // The 80 bytes of a row, trailing blanks included.
  std::string RowText(int row) const;

  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursor(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
    ++generation_;
  }
  void SetCursorVisible(bool visible) {
    cursor_visible_ = visible;
    ++generation_;
  }

  uint8_t Attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  int Border() const { return border_; }
  void SetBorder(int border) {
    border_ = border;
    ++generation_;
  }

  // All 25 rows blank in the current attribute; cursor to row 1, column 1.
  void Clear();
  // One byte at the cursor in the current attribute; the cursor moves right,
  // and after column 80 on to column 1 of the next row (scrolling at row 24).
  void PutByte(uint8_t byte);
  void PutText(std::string_view text);
  // Cursor to column 1 of the next row; on row 24 rows 1-24 scroll up and
  // row 24 is blanked in the current attribute. On row 25 the cursor stays
  // on row 25 (the system never ends a line there).
  void NewLine();
  // Bumped on every change, so a presenter can tell whether to redraw.
  uint64_t Generation() const { return generation_; }

 private:
  Cell& MutableCell(int row, int col);
  void ScrollUp();

  std::array<Cell, kRows * kCols> cells_{};
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  uint8_t attribute_ = 7;
  int border_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace zambbs
