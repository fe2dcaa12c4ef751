// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ncurses with its wide-character calls, and without the macros that would
// clash with ordinary names (erase, clear, move, timeout).

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <ncursesw/curses.h>
