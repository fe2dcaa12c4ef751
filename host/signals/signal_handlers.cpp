// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/signals/signal_handlers.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/signals/eintr.h"
#include "host/signals/temp_files.h"

namespace zambbs::host {

namespace {

// Every signal whose default action ends the program, but for the ones a
// fault of the program raises (SIGSEGV, SIGABRT, ...), SIGXFSZ, which is
// ignored so that a write past the size limit fails as a full disk, and
// SIGPIPE, ignored so that a write to a closed pipe fails with EPIPE. Each
// of them removes the temporary files and gives the terminal back.
constexpr int kHandled[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                            SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

// The handled signals that were not ignored when the program started: the
// ones it has handlers for. One that was ignored stays so (nohup, a shell's
// background job, trap '' INT), as it does for a shell and the GNU tools.
// Written only where the handlers are installed, never by a handler.
sigset_t g_installed;

// Written completely before g_armed is set, and g_armed is cleared before
// any of it changes again.
int g_tty_fd = -1;
termios g_saved_modes{};
char g_reset[kMaxResetBytes] = {};
size_t g_reset_length = 0;
volatile sig_atomic_t g_armed = 0;

void WriteFully(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = RetryOnEintr([&] { return write(fd, bytes, length); });
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

void EndOnSignal(int signal_number) {
  const int saved_errno = errno;
  RemoveTempFilesNow();
  if (g_armed) {
    g_armed = 0;
    WriteFully(g_tty_fd, g_reset, g_reset_length);
    // TCSANOW: a terminal that has hung up or is stopped must not hold the
    // handler waiting for its output to drain.
    tcsetattr(g_tty_fd, TCSANOW, &g_saved_modes);
  }
  WriteFully(STDERR_FILENO, "\nzambbs: ", 9);
  if (signal_number == SIGINT) {
    WriteFully(STDERR_FILENO, "interrupted\n", 12);
  } else if (signal_number == SIGHUP) {
    WriteFully(STDERR_FILENO, "hung up\n", 8);
  } else if (signal_number == SIGQUIT) {
    WriteFully(STDERR_FILENO, "quit\n", 5);
  } else if (signal_number == SIGTERM) {
    WriteFully(STDERR_FILENO, "terminated\n", 11);
  } else {
    // The others by number, written without any call that may allocate.
    char text[] = "ended by signal 00\n";
    text[16] = static_cast<char>('0' + signal_number / 10 % 10);
    text[17] = static_cast<char>('0' + signal_number % 10);
    WriteFully(STDERR_FILENO, text, sizeof text - 1);
  }
  errno = saved_errno;
  _exit(128 + signal_number);
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second signal waits, and the first ends the
  // program.
  for (int signal_number : kHandled) sigaddset(&action.sa_mask, signal_number);
  sigemptyset(&g_installed);
  // Each handler is set in one call that also tells what was there before;
  // one inherited as ignored is put back at once. The signals wait
  // meanwhile, and one that came for a signal put back to ignored is
  // discarded with it.
  sigset_t held = action.sa_mask;
  sigset_t unheld;
  sigprocmask(SIG_BLOCK, &held, &unheld);
  for (int signal_number : kHandled) {
    struct sigaction before {};
    if (sigaction(signal_number, &action, &before) != 0) continue;
    if (before.sa_handler == SIG_IGN) {
      sigaction(signal_number, &before, nullptr);
      continue;
    }
    sigaddset(&g_installed, signal_number);
  }
  sigprocmask(SIG_SETMASK, &unheld, nullptr);
}

void ResetSignalHandlers() {
  for (int signal_number : kHandled) {
    if (sigismember(&g_installed, signal_number) == 1) signal(signal_number, SIG_DFL);
  }
}

void ArmTerminalRestore(int tty_fd, const termios& saved_modes, std::string_view reset) {
  g_armed = 0;
  g_tty_fd = tty_fd;
  g_saved_modes = saved_modes;
  g_reset_length = reset.size() < kMaxResetBytes ? reset.size() : kMaxResetBytes;
  std::memcpy(g_reset, reset.data(), g_reset_length);
  // The handler must see everything above once it sees the mark.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = 1;
}

void DisarmTerminalRestore() { g_armed = 0; }

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kHandled) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace zambbs::host
