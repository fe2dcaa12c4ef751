// SPDX-License-Identifier: GPL-3.0-or-later
// The real terminal class on a pty, in a child process: the keys it gives
// for bytes typed into the pty, in a UTF-8 locale and in the C locale, and
// the way out of the notice of a terminal too small. Each key result goes
// back to the test as one line on a pipe.

#include "host/terminal/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/signals/signal_handlers.h"

namespace zambbs::host {
namespace {

// A key result as one line: the key text in hex, "-" for no key in time,
// "fault: <message>" for a fault.
std::string Line(const Result<std::string>& key) {
  if (!key.ok()) return "fault: " + key.fault().message();
  if (key.value().empty()) return "-";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  for (unsigned char byte : key.value()) {
    line.push_back(kHex[byte >> 4]);
    line.push_back(kHex[byte & 0x0F]);
  }
  return line;
}

class PtyTerminal {
 public:
  // Starts a child that opens the terminal on a pty of rows x cols in the
  // locale, then reads one key result for each wait (in ms, -1: no limit).
  PtyTerminal(const char* locale, int rows, int cols, std::vector<int> waits) {
    int results[2];
    if (pipe2(results, O_CLOEXEC) != 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(results[0]);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", locale, 1);
      std::setlocale(LC_ALL, "");
      InstallSignalHandlers();
      std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open();
      if (!terminal) _exit(2);
      std::string ready = "ready\n";
      if (write(results[1], ready.data(), ready.size()) < 0) _exit(3);
      for (int wait : waits) {
        std::string line = Line(terminal->NextKey(wait)) + "\n";
        if (write(results[1], line.data(), line.size()) < 0) _exit(3);
      }
      terminal->End();
      _exit(0);
    }
    close(results[1]);
    results_ = results[0];
  }

  ~PtyTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (results_ >= 0) close(results_);
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next line from the child; what the child draws on the pty is read
  // meanwhile (bells counted), so that it never waits on a full pty.
  std::string NextLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd ready[2] = {{results_, POLLIN, 0}, {master_, POLLIN, 0}};
      if (poll(ready, 2, 100) <= 0) continue;
      char buffer[4096];
      if (ready[1].revents & POLLIN) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        for (ssize_t i = 0; i < got; ++i) bells_ += buffer[i] == '\a';
      }
      if (ready[0].revents & (POLLIN | POLLHUP)) {
        ssize_t got = read(results_, buffer, sizeof buffer);
        if (got <= 0) return "<child ended>";
        pending_.append(buffer, static_cast<size_t>(got));
      }
    }
    return "<timed out>";
  }

  int bells() const { return bells_; }

  // The pty's modes as the child left them (the master sees the same).
  termios Modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
  }

  // Sends the signal and waits for the child; returns its wait status and
  // keeps what it wrote on the pty meanwhile.
  int SignalAndWait(int signal_number, std::string& drawn) {
    kill(pid_, signal_number);
    int status = 0;
    char buffer[4096];
    for (;;) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 200) > 0) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
          drawn.append(buffer, static_cast<size_t>(got));
          continue;
        }
      }
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int results_ = -1;
  std::string pending_;
  int bells_ = 0;
};

// Bytes that are not UTF-8 beep and give no key, and the keys typed right
// behind them (in the same write, as a terminal sends them) come through,
// each within the wait of one key: nothing is held back or swallowed.
TEST(CursesTerminal, BytesThatAreNotUtf8LoseNoKeyAfterThem) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    // Every key must come, however long the machine takes; the last wait
    // is for a key that must not come.
    PtyTerminal pty(locale, 25, 80, {-1, -1, -1, -1, -1, 300});
    ASSERT_EQ(pty.NextLine(), "ready");
    pty.Type(
        "\xff"
        "a\xc3"
        "b\xe2\x96"
        "c\xc3\xa9\r");
    EXPECT_EQ(pty.NextLine(), "61");
    EXPECT_EQ(pty.NextLine(), "62");
    EXPECT_EQ(pty.NextLine(), "63");
    EXPECT_EQ(pty.NextLine(), "82") << "e-acute is byte 0x82 of the code page";
    EXPECT_EQ(pty.NextLine(), "0d");
    // A lead byte with nothing after it is given up without a further key.
    pty.Type("\xc3");
    EXPECT_EQ(pty.NextLine(), "-");
    EXPECT_EQ(pty.bells(), 4) << "each broken sequence rings the bell once";
  }
}

TEST(CursesTerminal, TheNoticeGivesOnlyItsWayOut) {
  struct Case {
    int rows, cols;
    const char* typed;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Too small: other keys are dropped; Q, q and ESC end the run.
      {23, 80, "xQ", {"fault: Quit without saving"}},
      {24, 79, "\rq", {"fault: Quit without saving"}},
      {10, 40, "a\x1b", {"fault: Quit without saving"}},
      // 80x24 is large enough: Q is a key like any other.
      {24, 80, "q\x1b", {"71", "1b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    PtyTerminal pty("C.UTF-8", c.rows, c.cols, std::vector<int>(c.lines.size(), -1));
    ASSERT_EQ(pty.NextLine(), "ready");
    pty.Type(c.typed);
    for (const std::string& line : c.lines) EXPECT_EQ(pty.NextLine(), line);
  }
}

// A signal while the terminal waits for a key: the handler sets the modes
// of before back and writes the reset made in advance (for this terminal
// type: the cursor shown, the shell's screen back), then ends with 128 + n.
TEST(CursesTerminal, ASignalGivesTheTerminalBack) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    PtyTerminal pty("C.UTF-8", 25, 80, {-1});
    ASSERT_EQ(pty.NextLine(), "ready");
    const termios held = pty.Modes();
    ASSERT_FALSE(held.c_lflag & (ECHO | ICANON)) << "ncurses should have taken the terminal";
    std::string drawn;
    int status = pty.SignalAndWait(signal_number, drawn);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the handler";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    const termios after = pty.Modes();
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_NE(drawn.find("\x18\x1b(B\x1b[m"), std::string::npos) << "attributes off after CAN";
    EXPECT_NE(drawn.find("\x1b[?25h"), std::string::npos) << "cursor shown";
    EXPECT_NE(drawn.find("\x1b[?1049l"), std::string::npos) << "the shell's screen back";
  }
}

}  // namespace
}  // namespace zambbs::host
