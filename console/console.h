// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's text console: the screen model with its colours and cursor,
// the console channel, keyboard line input, and the screen services (bell,
// timed pause, key poll, error line). Everything goes through the Terminal
// and TickClock seams, so the whole console runs in tests without a terminal.

#include <string>
#include <string_view>

#include "base/result.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/text_channel.h"

namespace zambbs {

struct UserColours {
  int foreground = 7;
  int background = 0;
};

class Console {
 public:
  Console(Terminal& terminal, TickClock& clock);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  TextChannel& channel() { return channel_; }
  Terminal& terminal() { return terminal_; }

  // Colours: attribute = (bg mod 8) * 16 + (fg mod 16), + 128 when fg >= 16;
  // the border gets d, + 16 when bg >= 8.
  void SetColours(int foreground, int background, int border);
  void ClearScreen();
  // Cursor moved there and hidden.
  void PlaceCursor(int row, int col);
  // UserColours from the attribute under the cursor.
  void SaveUserColours();
  const UserColours& user_colours() const { return user_colours_; }
  // SetColours with the UserColours and border 0, then ClearScreen.
  void RestoreUserColours();
  // The text centred on the cursor's row: column item (80 - L) div 2, the
  // text, a line end.
  void WriteCentredLine(std::string_view text);
  // The prompt at the cursor, then a line typed with editing, ended by ENTER;
  // the cursor then goes to column 1 of the next row. The cursor shows while
  // the line is typed.
  Result<std::string> ReadKeyboardLine(std::string_view prompt);

  // Screen services.
  void Beep();
  void PauseSeconds(int seconds);
  // The key text, or the empty text when no key is waiting; never waits.
  Result<std::string> PollKey();
  // Blocks (without spinning) until a key arrives: what the screens' key
  // loops use instead of a tight PollKey loop.
  Result<std::string> WaitForKey();
  void ShowErrorLine(std::string_view text);

  // Shows the screen model on the terminal.
  void Present();

 private:
  Terminal& terminal_;
  TickClock& clock_;
  Screen screen_;
  ConsoleChannel channel_{screen_};
  UserColours user_colours_;
};

}  // namespace zambbs
