// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/colour_map.h"

#include <array>

#include "host/terminal/curses_include.h"

namespace zambbs::host {

// Turns a PC attribute byte into a look in two steps: LookForAttribute splits it into bit fields,
// and TerminalColourForPc reorders each three-bit colour through a table.
int TerminalColourForPc(int pc_colour) {
  static constexpr std::array<int, 8> kTerminalColour = {
      COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
  };
  return kTerminalColour[static_cast<size_t>(pc_colour & 7)];
}

CellLook LookForAttribute(uint8_t attribute, int terminal_colours) {
  CellLook look;
  if (attribute == 7) {
    look.terminal_default = true;
    look.foreground = -1;
    look.background = -1;
    return look;
  }
  int foreground = attribute & 15;
  // Bits 4 to 6 only, since bit 7 is blink: 0x1E gives background 1, which is COLOR_BLUE.
  look.background = TerminalColourForPc((attribute >> 4) & 7);
  look.blink = (attribute & 128) != 0;
  look.foreground = TerminalColourForPc(foreground & 7);
  if (foreground >= 8) {
    if (terminal_colours >= 16) {
      // For 0x1E, foreground 14 maps through 6 to COLOR_YELLOW (3), then to 11.
      look.foreground += 8;
    } else {
      look.bold = true;
    }
  }
  return look;
}

}  // namespace zambbs::host
