// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/curses_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "host/signals/signal_handlers.h"
#include "host/terminal/cp437.h"
#include "host/terminal/key_text.h"
#include "host/terminal/screen_text.h"
#include "host/terminal/screen_window.h"
#include "host/terminal/terminal_reset.h"

namespace zambbs::host {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the rest of a typed character may take to follow its first byte
// before that byte counts as invalid. A terminal sends a character in one
// write, so its bytes arrive together; this only allows for a slow link.
constexpr std::chrono::milliseconds kCharacterRest{50};

// Set while ncurses owns the terminal, for the exit handler.
bool g_curses_active = false;

void RestoreAtExit() {
  if (g_curses_active) {
    endwin();
    g_curses_active = false;
    DisarmTerminalRestore();
  }
}

int MillisLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Whether the terminal behind standard input has gone (hung up, closed).
bool InputGone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool IsQuitAtNotice(const std::string& key) {
  return key == "q" || key == "Q" || key == OrdinaryKeyText(kKeyEsc);
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::Open() {
  // A signal during the take-over would find the terminal half changed and
  // the handler not yet told how to give it back.
  SignalsHeld held;
  UniqueFile owned_output;
  FILE* output = stdout;
  if (!isatty(STDOUT_FILENO)) {
    owned_output.reset(std::fopen("/dev/tty", "w"));
    if (owned_output == nullptr) return nullptr;
    output = owned_output.get();
  }
  // ncurses sets its modes on the terminal it draws on; these are the
  // shell's, for a signal handler to put back.
  const int tty_fd = fileno(output);
  termios shell_modes{};
  if (tcgetattr(tty_fd, &shell_modes) != 0) return nullptr;
  SCREEN* screen = newterm(nullptr, output, stdin);
  if (screen == nullptr) return nullptr;
  bool utf8 = LocaleTextForm() == TextForm::kUtf8;
  std::unique_ptr<CursesTerminal> terminal(
      new CursesTerminal(screen, std::move(owned_output), utf8));
  ArmTerminalRestore(tty_fd, shell_modes, TerminalResetSequence());
  return terminal;
}

CursesTerminal::CursesTerminal(SCREEN* screen, UniqueFile owned_output, bool utf8)
    : screen_(screen), owned_output_(std::move(owned_output)), utf8_(utf8) {
  set_term(screen_);
  g_curses_active = true;
  static bool at_exit_installed = false;
  if (!at_exit_installed) {
    std::atexit(RestoreAtExit);
    at_exit_installed = true;
  }
  // cbreak, not raw: Ctrl-C still interrupts the program.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  // NO_COLOR, set to anything, asks for no colours: the screen keeps its
  // emphasis by bold and reverse, as on a terminal without colours.
  if (has_colors() && std::getenv("NO_COLOR") == nullptr) {
    colours_ = start_color() == OK;
    use_default_colors();
    terminal_colours_ = COLORS;
  }
  curs_set(0);
  cursor_shown_ = 0;
}

CursesTerminal::~CursesTerminal() {
  End();
  // ncurses writes to the stream until its screen is deleted; the stream
  // goes after, with its owner.
  delscreen(screen_);
}

void CursesTerminal::End() {
  if (!active_) return;
  active_ = false;
  endwin();
  g_curses_active = false;
  DisarmTerminalRestore();
}

bool CursesTerminal::LargeEnough() const { return LINES >= kMinimumRows && COLS >= kMinimumCols; }

void CursesTerminal::Present(const Screen& screen) {
  if (!active_) return;
  // Drawn at once: the program may pause right after (the error line), and
  // only the cells that changed go out, so an unchanged screen costs nothing.
  last_ = screen;
  Draw(false);
}

void CursesTerminal::Beep() {
  if (active_) beep();
}

short CursesTerminal::PairFor(const CellLook& look) {
  if (!colours_ || look.terminal_default) return 0;
  size_t index = static_cast<size_t>(look.foreground * 8 + look.background);
  if (pair_of_[index] != 0) return pair_of_[index];
  // Out of pairs (a terminal with very few), the default colours stand in.
  if (next_pair_ >= COLOR_PAIRS) return 0;
  if (init_pair(next_pair_, static_cast<short>(look.foreground),
                static_cast<short>(look.background)) != OK) {
    return 0;
  }
  pair_of_[index] = next_pair_;
  return next_pair_++;
}

void CursesTerminal::DrawCell(int row, int col, const Cell& cell) {
  CellLook look = LookForAttribute(cell.attr, terminal_colours_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.blink) attributes |= A_BLINK;
  // Without colours (NO_COLOR, or a terminal that has none) what colour
  // set apart stays apart: a coloured background is reverse video, and red,
  // the colour of the error line, is bold.
  if (!colours_ && !look.terminal_default && look.background != COLOR_BLACK) {
    attributes |= A_REVERSE;
  }
  if (!colours_ && !look.terminal_default && (look.foreground & 7) == COLOR_RED) {
    attributes |= A_BOLD;
  }
  wchar_t glyph[2] = {utf8_
                          ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                          : static_cast<wchar_t>(static_cast<unsigned char>(Cp437ToAscii(cell.ch))),
                      L'\0'};
  cchar_t drawn{};
  setcchar(&drawn, glyph, attributes, PairFor(look), nullptr);
  // The bottom right cell gives ERR because the cursor cannot move on from
  // it; the cell itself is drawn.
  mvwadd_wch(stdscr, row - 1, col - 1, &drawn);
}

void CursesTerminal::PlaceCursor() {
  int shown = last_.CursorVisible() ? 1 : 0;
  if (shown != cursor_shown_) {
    curs_set(shown);
    cursor_shown_ = shown;
  }
  // The cursor's row is never the one left out.
  int row = TerminalRowFor(last_.CursorRow(), drawn_left_out_);
  if (shown && row > 0) wmove(stdscr, row - 1, last_.CursorCol() - 1);
}

void CursesTerminal::Draw(bool everything) {
  if (!LargeEnough()) {
    DrawNotice();
    return;
  }
  if (everything || !drawn_valid_) {
    werase(stdscr);
    clearok(stdscr, TRUE);
  }
  const int left_out = LINES >= Screen::kRows ? 0 : RowLeftOut(last_);
  // Rows that move are drawn again in full; ncurses sends only what differs.
  const bool moved = left_out != drawn_left_out_;
  drawn_left_out_ = left_out;
  for (int row = 1; row <= Screen::kRows; ++row) {
    const int terminal_row = TerminalRowFor(row, left_out);
    if (terminal_row == 0) continue;
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Cell& cell = last_.CellAt(row, col);
      Cell& before = drawn_[static_cast<size_t>((row - 1) * Screen::kCols + col - 1)];
      if (drawn_valid_ && !everything && !moved && before.ch == cell.ch &&
          before.attr == cell.attr) {
        continue;
      }
      DrawCell(terminal_row, col, cell);
      before = cell;
    }
  }
  drawn_valid_ = true;
  PlaceCursor();
  wrefresh(stdscr);
}

void CursesTerminal::DrawNotice() {
  drawn_valid_ = false;
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  std::vector<std::string> notice = BreakAtWords(TooSmallNotice(), COLS);
  for (size_t i = 0; i < notice.size() && static_cast<int>(i) < LINES; ++i) {
    mvwaddnstr(stdscr, static_cast<int>(i), 0, notice[i].c_str(), -1);
  }
  if (cursor_shown_ != 0) {
    curs_set(0);
    cursor_shown_ = 0;
  }
  wrefresh(stdscr);
}

std::optional<Result<std::string>> CursesTerminal::Answer(bool function_key, uint32_t code) {
  std::string text = KeyTextFor(function_key, code);
  if (!LargeEnough()) {
    // The notice promises this way out; every other key is dropped, since
    // the user cannot see what it would do.
    if (IsQuitAtNotice(text)) return Result<std::string>(Fault{FaultKind::kQuitWithoutSaving, ""});
    return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  return Result<std::string>(std::move(text));
}

Result<std::string> CursesTerminal::NextKey(int timeout_ms) {
  if (!active_) return Fault{FaultKind::kInputPastEnd, ""};
  SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // What typed bytes have given already comes first.
    if (std::optional<TypedUnit> unit = utf8_input_.Take()) {
      if (!unit->valid) {
        Beep();
        continue;
      }
      if (std::optional<Result<std::string>> answer = Answer(false, unit->character)) {
        return std::move(*answer);
      }
      continue;
    }
    int wait = timeout_ms < 0 ? -1 : MillisLeft(deadline);
    if (utf8_input_.InProgress()) {
      int rest = MillisLeft(character_due_);
      wait = wait < 0 ? rest : std::min(wait, rest);
    }
    wtimeout(stdscr, wait);
    int byte_or_key = wgetch(stdscr);
    if (byte_or_key == ERR) {
      if (utf8_input_.InProgress() && MillisLeft(character_due_) == 0) {
        utf8_input_.Abandon();
        continue;
      }
      if (timeout_ms >= 0 && MillisLeft(deadline) == 0) return std::string();
      if (InputGone()) return Fault{FaultKind::kInputPastEnd, ""};
      continue;
    }
    if (byte_or_key < KEY_MIN) {
      utf8_input_.Push(static_cast<uint8_t>(byte_or_key));
      if (utf8_input_.InProgress()) character_due_ = SteadyClock::now() + kCharacterRest;
      continue;
    }
    // A key code cuts short a character in progress, which is given first.
    if (utf8_input_.InProgress()) {
      utf8_input_.Abandon();
      if (utf8_input_.Take()) Beep();
    }
    if (byte_or_key == KEY_RESIZE) {
      Draw(true);
      continue;
    }
    if (std::optional<Result<std::string>> answer =
            Answer(true, static_cast<uint32_t>(byte_or_key))) {
      return std::move(*answer);
    }
  }
}

}  // namespace zambbs::host
