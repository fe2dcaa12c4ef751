// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the terminal named by TERM can show the screen, asked of terminfo
// before ncurses takes the terminal over, so that a terminal that cannot is
// told in one line before any key is read.

#include <string>

namespace zambbs::host {

// Empty when TERM names a terminal that terminfo knows and that can address
// its cursor; else the line that says why not and what to do, such as
//   cannot show the screen: TERM=dumb has no cursor addressing; set TERM to
//   the terminal's type, or run with --batch
// (one line). fd is the terminal's descriptor.
std::string ScreenTerminalProblem(int fd);

}  // namespace zambbs::host
