// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the 25-row screen fits a terminal that is one row short, and how the
// notice for a terminal that is too small is laid out. Pure functions of the
// screen model, so that the rule is tested without a terminal.

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace zambbs::host {

// The smallest terminal the screen is shown on: 80 columns, and 24 rows,
// with one row of the screen left out.
inline constexpr int kMinimumRows = Screen::kRows - 1;
inline constexpr int kMinimumCols = Screen::kCols;

// Whether the row shows nothing: every cell a blank (byte 0, 32 or 255) on
// a black background.
bool RowShowsNothing(const Screen& screen, int row);

// The row a terminal of 24 rows leaves out; every other row keeps its order.
//  - Row 25, when it shows nothing and the cursor is not on it: the prompt,
//    both screens, the run and the fatal report keep rows 1 to 24 in place.
//  - Otherwise (the error line, or the cursor on row 25) the lowest row of
//    24 to 2 that shows nothing and does not hold the cursor, so that the
//    screen above it stays where it was and row 25 comes to stand right
//    below it.
//  - When every row shows something, row 1, or row 2 when the cursor is on
//    row 1.
// The cursor's row and a row 25 that shows text are therefore always in view.
int RowLeftOut(const Screen& screen);

// The terminal row (from 1) on which a screen row is drawn when left_out is
// left out (0: none), or 0 for the left-out row itself.
inline int TerminalRowFor(int row, int left_out) {
  if (left_out == 0 || row < left_out) return row;
  return row == left_out ? 0 : row - 1;
}

// The notice shown on a terminal that is too small.
std::string TooSmallNotice();

// text broken into lines of at most width bytes at its blanks; a word longer
// than a line is cut where the line ends. No line begins or ends with a blank.
std::vector<std::string> BreakAtWords(std::string_view text, int width);

}  // namespace zambbs::host
