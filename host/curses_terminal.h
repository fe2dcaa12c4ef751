#pragma once
// The keyboard and display of a real terminal, through ncurses: the 25x80
// screen model drawn at the top left in its colours, keys as the PC's key
// texts, the bell. A terminal smaller than 80x25 shows a notice instead and
// gives no keys until it is enlarged.

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "console/result.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "host/colour_map.h"
#include "host/curses_include.h"
#include "host/key_text.h"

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
  CursesTerminal(SCREEN* screen, FILE* owned_output, bool utf8);

  enum class InputRead { kNothing, kKey, kIncomplete };
  // One key or character from the terminal, as a key code (function_key)
  // or a typed character.
  InputRead ReadInput(bool& function_key, uint32_t& code);

  bool LargeEnough() const;
  // Draws the last presented screen; all cells when everything, else only
  // the cells that changed since the last draw.
  void Draw(bool everything);
  void DrawNotice();
  void DrawCell(int row, int col, const Cell& cell);
  void PlaceCursor();
  short PairFor(const CellLook& look);

  SCREEN* screen_ = nullptr;
  FILE* owned_output_ = nullptr;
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
  Utf8Assembler utf8_input_;
};

// Restores the terminal when the program is interrupted or ends early:
// SIGINT, SIGTERM and SIGHUP give the terminal back and end the program.
// Installed before ncurses starts, so that ncurses keeps these handlers.
void InstallRestoringHandlers();

}  // namespace zambbs::host
