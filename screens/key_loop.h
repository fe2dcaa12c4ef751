// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key loop of both configuration screens: wait for a key, leave on ENTER
// or Q, pass over every key but the screen's own letters without a sound or
// a redraw, and for a letter read a line at its input field, store it and
// draw the screen again. What differs between the screens is a small table.

#include <string>
#include <string_view>

#include "base/result.h"
#include "console/console.h"
#include "listing/settings_record.h"
#include "screens/screen_exit.h"

namespace zambbs {

struct ScreenKeys {
  // The screen's letters run from A to last_letter.
  char last_letter = 'A';
  // The input row of A; each later letter's is one row further down.
  int first_row = 1;
  int input_col = 1;
  // Printed at the input field, over the old value, before the line is read.
  std::string_view field_blanks;
  bool blanks_end_line = false;
  void (*draw)(Console&, SettingsRecord&) = nullptr;
  // Stores the typed line for a letter; false when it is refused, which
  // beeps.
  bool (*store)(char letter, const std::string& typed, SettingsRecord&) = nullptr;
  // Done before the screen is left with ENTER, when given.
  void (*before_enter)(Console&) = nullptr;
};

// Draws the screen, then runs its key loop until ENTER or Q.
Result<ScreenExit> RunScreenKeys(Console& console, SettingsRecord& settings,
                                 const ScreenKeys& keys);

}  // namespace zambbs
