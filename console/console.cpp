// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include <algorithm>

namespace zambbs {

Console::Console(Terminal& terminal, TickClock& clock) : terminal_(terminal), clock_(clock) {}

void Console::SetColours(int foreground, int background, int border) {
  // Only the low three bits of the background reach the attribute; its
  // bright bit goes to the border, and a foreground of 16 or more blinks.
  int attribute = (((background % 8) + 8) % 8) * 16 + ((foreground % 16) + 16) % 16;
  if (foreground >= 16) attribute += 128;
  screen_.SetAttribute(static_cast<uint8_t>(attribute));
  screen_.SetBorder(border + (background >= 8 ? 16 : 0));
}

void Console::ClearScreen() { screen_.Clear(); }

void Console::PlaceCursor(int row, int col) {
  screen_.SetCursor(std::clamp(row, 1, Screen::kRows), std::clamp(col, 1, Screen::kCols));
  screen_.SetCursorVisible(false);
}

void Console::SaveUserColours() {
  // The screen model can always be read back, so the attribute under the
  // cursor is taken straight from its cell.
  uint8_t attribute = screen_.AttrAt(screen_.CursorRow(), screen_.CursorCol());
  user_colours_.foreground = attribute % 16;
  user_colours_.background = attribute / 16;
}

void Console::RestoreUserColours() {
  SetColours(user_colours_.foreground, user_colours_.background, 0);
  ClearScreen();
}

void Console::WriteCentredLine(std::string_view text) {
  // Any text longer than the line starts at column 1, so the length is
  // capped before it is counted as an int.
  int length = static_cast<int>(std::min<size_t>(text.size(), 1000));
  WriteColumnItem(channel_, (80 - length) / 2);
  WriteTextItem(channel_, text);
  EndLine(channel_);
}

void Console::Beep() { terminal_.Beep(); }

void Console::PauseSeconds(int seconds) {
  if (seconds <= 0) return;
  Present();
  const uint32_t ticks = static_cast<uint32_t>(seconds) * 18u;
  // The elapsed time is summed step by step, each step counted modulo a day,
  // so a pause that crosses midnight ends after the right number of ticks.
  uint32_t last = clock_.Ticks() % TickClock::kTicksPerDay;
  uint64_t elapsed = 0;
  while (elapsed < ticks) {
    clock_.SleepTicks(static_cast<uint32_t>(ticks - elapsed));
    uint32_t now = clock_.Ticks() % TickClock::kTicksPerDay;
    elapsed += (now + TickClock::kTicksPerDay - last) % TickClock::kTicksPerDay;
    last = now;
  }
}

Result<std::string> Console::PollKey() {
  Present();
  return terminal_.NextKey(0);
}

Result<std::string> Console::WaitForKey() {
  Present();
  for (;;) {
    ASSIGN_OR_RETURN(std::string key, terminal_.NextKey(1000));
    if (!key.empty()) return key;
  }
}

void Console::ShowErrorLine(std::string_view text) {
  Beep();
  PlaceCursor(25, 1);
  SetColours(4, 0, 0);
  WriteTextItem(channel_, text);
  PauseSeconds(5);
}

void Console::Present() { terminal_.Present(screen_); }

}  // namespace zambbs
