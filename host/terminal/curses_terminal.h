// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard and display of a real terminal, through ncurses: the 25x80
// screen model drawn at the top left in its colours (on a terminal of 24
// rows with one row left out, see screen_window.h), keys as the PC's key
// texts, the bell. A terminal smaller than 80x24 shows a notice instead and
// gives no keys until it is enlarged, but Q or ESC there is the fault
// kQuitWithoutSaving, which ends the run at once.

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "host/terminal/colour_map.h"
#include "host/terminal/curses_include.h"
#include "host/terminal/key_text.h"
#include "host/terminal/unique_file.h"

namespace zambbs::host {

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal of standard input, drawing on standard output
  // or, when that is redirected, on /dev/tty. Nothing when the terminal
  // cannot be used (an unknown TERM, no controlling terminal).
  static std::unique_ptr<CursesTerminal> Open();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(const Screen& screen) override;
  void Beep() override;
  Result<std::string> NextKey(int timeout_ms) override;

  // Gives the terminal back as it was: echo, cursor, colours, and the
  // screen the shell had. Safe to call twice.
  void End();
  // Whether the locale shows Unicode (else glyphs become ASCII stand-ins).
  bool utf8() const { return utf8_; }

 private:
  CursesTerminal(SCREEN* screen, UniqueFile owned_output, bool utf8);

  // What a key or typed character gives NextKey: its key text, or nothing
  // when it is dropped (no PC key; the notice shows).
  std::optional<Result<std::string>> Answer(bool function_key, uint32_t code);

  bool LargeEnough() const;
  // Draws the last presented screen; all cells when everything, else only
  // the cells that changed since the last draw.
  void Draw(bool everything);
  void DrawNotice();
  void DrawCell(int row, int col, const Cell& cell);
  void PlaceCursor();
  short PairFor(const CellLook& look);

  SCREEN* screen_ = nullptr;
  // The terminal's stream when standard output is not the terminal.
  UniqueFile owned_output_;
  bool utf8_ = false;
  bool active_ = true;
  bool colours_ = false;
  int terminal_colours_ = 8;
  Screen last_;
  bool drawn_valid_ = false;
  std::array<Cell, Screen::kRows * Screen::kCols> drawn_{};
  // Colour pairs are made as they are first needed; 0 is the terminal's
  // default colours. Indexed by foreground * 8 + background.
  std::array<short, 16 * 8> pair_of_{};
  short next_pair_ = 1;
  int cursor_shown_ = -1;
  // The row left out in the last draw (0: none), so that a change of it
  // redraws every row in its new place.
  int drawn_left_out_ = 0;
  // Typed bytes are read one by one and put together here in every locale:
  // ncurses would wait on a broken UTF-8 sequence and take the keys after it
  // into it.
  Utf8Assembler utf8_input_;
  std::chrono::steady_clock::time_point character_due_{};
};

}  // namespace zambbs::host
