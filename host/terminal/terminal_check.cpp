// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_check.h"

#include <cstdlib>

#include "console/outside_text.h"
#include "host/terminal/curses_include.h"
// term.h names every capability as a macro, so it stays in the files that
// ask terminfo alone.
#include <ncursesw/term.h>

namespace zambbs::host {

std::string ScreenTerminalProblem(int fd) {
  const char* term = std::getenv("TERM");
  std::string why;
  if (term == nullptr || *term == '\0') {
    why = "TERM is not set";
  } else {
    const std::string shown = "TERM=" + HostTextForMessage(term);
    int error = 0;
    if (setupterm(term, fd, &error) != OK) {
      why = shown + " is unknown to terminfo";
    } else {
      const char* cup = tigetstr("cup");
      if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
        why = shown + " has no cursor addressing";
      }
      del_curterm(cur_term);
    }
  }
  if (why.empty()) return "";
  return "cannot show the screen: " + why +
         "; set TERM to the terminal's type, or run with --batch";
}

}  // namespace zambbs::host
