// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_reset.h"

#include "host/terminal/curses_include.h"
// term.h names every capability as a macro, so it stays in this file alone.
#include <ncursesw/term.h>

namespace zambbs::host {

namespace {

std::string* g_collecting = nullptr;

int Collect(int byte) {
  g_collecting->push_back(static_cast<char>(byte));
  return byte;
}

}  // namespace

std::string TerminalResetSequence() {
  std::string sequence = "\x18";
  g_collecting = &sequence;
  for (const char* capability : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    const char* text = tigetstr(capability);
    // Absent capabilities are null, and (char*)-1 names a capability that
    // is not a string.
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
    tputs(text, 1, Collect);
  }
  g_collecting = nullptr;
  return sequence;
}

}  // namespace zambbs::host
