#include "host/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/key_text.h"

namespace zambbs::host {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kTooSmallNotice[] =
    "zambbs needs a terminal of at least 80x25 - please enlarge this window";

// Set while ncurses owns the terminal; read by the signal handlers.
volatile sig_atomic_t g_curses_active = 0;

void RestoreOnSignal(int signal_number) {
  if (g_curses_active) {
    // endwin is not on the list of async-signal-safe calls, but the program
    // is single-threaded and ends right here, and a terminal left without
    // echo and cursor is far worse.
    endwin();
    g_curses_active = 0;
  }
  static constexpr char kInterrupted[] = "\nzambbs: interrupted\n";
  static constexpr char kTerminated[] = "\nzambbs: terminated\n";
  const char* text = signal_number == SIGINT ? kInterrupted : kTerminated;
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(ignored);
  _exit(128 + signal_number);
}

void RestoreAtExit() {
  if (g_curses_active) {
    endwin();
    g_curses_active = 0;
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

}  // namespace

void InstallRestoringHandlers() {
  struct sigaction action {};
  action.sa_handler = RestoreOnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  static bool at_exit_installed = false;
  if (!at_exit_installed) {
    std::atexit(RestoreAtExit);
    at_exit_installed = true;
  }
}

std::unique_ptr<CursesTerminal> CursesTerminal::Open() {
  FILE* owned_output = nullptr;
  FILE* output = stdout;
  if (!isatty(STDOUT_FILENO)) {
    owned_output = std::fopen("/dev/tty", "w");
    if (owned_output == nullptr) return nullptr;
    output = owned_output;
  }
  SCREEN* screen = newterm(nullptr, output, stdin);
  if (screen == nullptr) {
    if (owned_output != nullptr) std::fclose(owned_output);
    return nullptr;
  }
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(screen, owned_output, utf8));
}

CursesTerminal::CursesTerminal(SCREEN* screen, FILE* owned_output, bool utf8)
    : screen_(screen), owned_output_(owned_output), utf8_(utf8) {
  set_term(screen_);
  g_curses_active = 1;
  // cbreak, not raw: Ctrl-C still interrupts the program.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    colours_ = start_color() == OK;
    use_default_colors();
    terminal_colours_ = COLORS;
  }
  curs_set(0);
  cursor_shown_ = 0;
}

CursesTerminal::~CursesTerminal() {
  End();
  delscreen(screen_);
  if (owned_output_ != nullptr) std::fclose(owned_output_);
}

void CursesTerminal::End() {
  if (!active_) return;
  active_ = false;
  endwin();
  g_curses_active = 0;
}

bool CursesTerminal::LargeEnough() const { return LINES >= Screen::kRows && COLS >= Screen::kCols; }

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
  if (!colours_ && !look.terminal_default && look.background != COLOR_BLACK) {
    attributes |= A_REVERSE;
  }
  wchar_t glyph[2] = {
      utf8_ ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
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
  if (shown) wmove(stdscr, last_.CursorRow() - 1, last_.CursorCol() - 1);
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
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Cell& cell = last_.CellAt(row, col);
      Cell& before = drawn_[static_cast<size_t>((row - 1) * Screen::kCols + col - 1)];
      if (drawn_valid_ && !everything && before.ch == cell.ch && before.attr == cell.attr) {
        continue;
      }
      DrawCell(row, col, cell);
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
  wmove(stdscr, 0, 0);
  waddnstr(stdscr, kTooSmallNotice, -1);
  if (cursor_shown_ != 0) {
    curs_set(0);
    cursor_shown_ = 0;
  }
  wrefresh(stdscr);
}

Result<std::string> CursesTerminal::NextKey(int timeout_ms) {
  if (!active_) return Fault{fault_text::kInputPastEnd, ""};
  SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    wtimeout(stdscr, timeout_ms < 0 ? -1 : MillisLeft(deadline));
    bool function_key = false;
    uint32_t code = 0;
    InputRead read = ReadInput(function_key, code);
    if (read == InputRead::kNothing) {
      if (timeout_ms >= 0 && MillisLeft(deadline) == 0) return std::string();
      if (InputGone()) return Fault{fault_text::kInputPastEnd, ""};
      continue;
    }
    if (read == InputRead::kIncomplete) {
      if (timeout_ms == 0) return std::string();
      continue;
    }
    if (function_key && code == static_cast<uint32_t>(KEY_RESIZE)) {
      Draw(true);
      continue;
    }
    // Keys typed while the notice shows are dropped: the user cannot see
    // what they would do.
    if (!LargeEnough()) continue;
    std::string text = KeyTextFor(function_key, code);
    if (!text.empty()) return text;
    if (timeout_ms == 0) return std::string();
  }
}

CursesTerminal::InputRead CursesTerminal::ReadInput(bool& function_key, uint32_t& code) {
  if (utf8_) {
    wint_t wide = 0;
    int kind = wget_wch(stdscr, &wide);
    if (kind == ERR) return InputRead::kNothing;
    function_key = kind == KEY_CODE_YES;
    code = static_cast<uint32_t>(wide);
    return InputRead::kKey;
  }
  // Outside a UTF-8 locale ncurses would hold on to the bytes of a typed
  // UTF-8 character, and everything typed after it, for ever; the bytes are
  // read one by one and put together here instead.
  int byte_or_key = wgetch(stdscr);
  if (byte_or_key == ERR) return InputRead::kNothing;
  function_key = byte_or_key >= KEY_MIN;
  if (function_key) {
    code = static_cast<uint32_t>(byte_or_key);
    return InputRead::kKey;
  }
  std::optional<char32_t> character = utf8_input_.Push(static_cast<uint8_t>(byte_or_key));
  if (!character) return InputRead::kIncomplete;
  code = static_cast<uint32_t>(*character);
  return InputRead::kKey;
}

}  // namespace zambbs::host
