// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes that give a terminal back after ncurses had it, for a signal
// handler that cannot call endwin: attributes and colours off, the cursor
// shown, the keypad back in its normal mode and the shell's screen back.

#include <string>

namespace zambbs::host {

// From the terminal description of the current ncurses screen, made ready
// (padding included) for a plain write. It begins with CAN, which ends an
// escape sequence that a draw may have left half written.
std::string TerminalResetSequence();

}  // namespace zambbs::host
