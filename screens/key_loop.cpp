// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/key_loop.h"

#include "console/keys.h"
#include "console/text_channel.h"
#include "console/text_rules.h"

namespace zambbs {

// Turns single keys into stored settings, with drawing and storing supplied by the table. Letters
// count in either case, and a fault from either read ends the loop at once, leaving earlier
// entries in settings.
Result<ScreenExit> RunScreenKeys(Console& console, SettingsRecord& settings,
                                 const ScreenKeys& keys) {
  keys.draw(console, settings);
  while (true) {
    ASSIGN_OR_RETURN(std::string key, console.WaitForKey());
    key = UpperAscii(key);
    if (key == OrdinaryKeyText(kKeyEnter)) {
      if (keys.before_enter != nullptr) keys.before_enter(console);
      return ScreenExit::kEnter;
    }
    if (key == "Q") return ScreenExit::kQuit;
    // Extended keys are two bytes, so they never pass as a letter.
    if (key.size() != 1 || key[0] < 'A' || key[0] > keys.last_letter) continue;

    // With first_row 6, D gives 6 + 3 = row 9.
    const int row = keys.first_row + (key[0] - 'A');
    console.PlaceCursor(row, keys.input_col);
    WriteTextItem(console.channel(), keys.field_blanks);
    if (keys.blanks_end_line) EndLine(console.channel());
    console.PlaceCursor(row, keys.input_col);
    ASSIGN_OR_RETURN(std::string typed, console.ReadKeyboardLine(""));
    if (!keys.store(key[0], typed, settings)) console.Beep();
    // Redrawn after a refused entry too, since the blanks have covered the old value.
    keys.draw(console, settings);
  }
}

}  // namespace zambbs
