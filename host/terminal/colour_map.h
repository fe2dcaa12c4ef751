// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PC text attributes as terminal colours. The PC numbers its eight colours
// blue-first (1 blue, 4 red, 6 brown), the terminal red-first, so each
// colour is mapped by name; the bright half (8 to 15) uses the terminal's
// bright colours where it has 16, else bold.

#include <cstdint>

namespace zambbs::host {

struct CellLook {
  // Light grey on black, attribute 7, is how the system sees the user's own
  // colours; it is drawn in the terminal's default colours, so that the
  // screen the run leaves behind looks like the user's terminal.
  bool terminal_default = false;
  int foreground = 7;  // a terminal colour number (COLOR_*, or 8-15)
  int background = 0;
  bool bold = false;
  bool blink = false;
};

// The terminal colour for PC colour 0 to 7.
int TerminalColourForPc(int pc_colour);

// How a cell of this attribute is drawn on a terminal with this many colours.
CellLook LookForAttribute(uint8_t attribute, int terminal_colours);

}  // namespace zambbs::host
