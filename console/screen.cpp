// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/screen.h"

#include <algorithm>
#include <cassert>

namespace zambbs {

const Cell& Screen::CellAt(int row, int col) const {
  assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols && "cell outside the screen");
  return cells_[static_cast<size_t>((row - 1) * kCols + (col - 1))];
}

Cell& Screen::MutableCell(int row, int col) {
  assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols && "cell outside the screen");
  return cells_[static_cast<size_t>((row - 1) * kCols + (col - 1))];
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(kCols);
  for (int col = 1; col <= kCols; ++col) text.push_back(static_cast<char>(CellAt(row, col).ch));
  return text;
}

void Screen::Clear() {
  cells_.fill(Cell{' ', attribute_});
  cursor_row_ = 1;
  cursor_col_ = 1;
  ++generation_;
}

void Screen::PutByte(uint8_t byte) {
  // A cursor put outside the grid by a caller is brought back first, so a
  // write never lands outside the cells.
  cursor_row_ = std::clamp(cursor_row_, 1, kRows);
  cursor_col_ = std::clamp(cursor_col_, 1, kCols);
  MutableCell(cursor_row_, cursor_col_) = Cell{byte, attribute_};
  ++generation_;
  if (cursor_col_ < kCols) {
    ++cursor_col_;
    return;
  }
  NewLine();
}

void Screen::PutText(std::string_view text) {
  for (char c : text) PutByte(static_cast<uint8_t>(c));
}

void Screen::NewLine() {
  cursor_col_ = 1;
  ++generation_;
  // Row 25 is outside the scrolling area: a line end there stays on it.
  if (cursor_row_ >= kRows) {
    cursor_row_ = kRows;
    return;
  }
  if (cursor_row_ >= kScrollRows) {
    cursor_row_ = kScrollRows;
    ScrollUp();
    return;
  }
  cursor_row_ = std::max(cursor_row_, 0) + 1;
}

void Screen::ScrollUp() {
  auto first = cells_.begin();
  auto row2 = first + kCols;
  auto end_of_scroll = first + kScrollRows * kCols;
  std::copy(row2, end_of_scroll, first);
  std::fill(end_of_scroll - kCols, end_of_scroll, Cell{' ', attribute_});
  ++generation_;
}

}  // namespace zambbs
