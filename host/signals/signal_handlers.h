// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other signal that would
// end the program by default (SIGUSR1, SIGALRM, SIGXCPU, ...) do, in
// terminal and in scripted mode:
// remove the temporary files in progress, give the terminal back when the
// program holds it, say so on stderr and end with status 128 + the signal's
// number. A handler may only make async-signal-safe calls, so everything it
// needs (the terminal's modes, the bytes that reset it) is prepared in
// advance and kept in fixed storage.

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace zambbs::host {

// Installs the handlers. Done before ncurses starts, so that ncurses keeps
// them instead of installing its own. A signal that is ignored when they are
// installed, as the program was started with it ignored (nohup, trap ''),
// stays ignored and gets no handler.
void InstallSignalHandlers();

// Gives every signal that got a handler its default action back, in a child
// process that must not act on the program's temporary files or terminal.
void ResetSignalHandlers();

// From now on a handler writes reset (at most kMaxResetBytes bytes; longer
// is cut) to tty_fd and sets the modes saved back on it.
inline constexpr size_t kMaxResetBytes = 256;
void ArmTerminalRestore(int tty_fd, const termios& saved_modes, std::string_view reset);
// The terminal has been given back: a handler leaves it alone.
void DisarmTerminalRestore();

// Blocks the handled signals for the life of the object, so that a handler
// never finds the terminal half taken over, nor a temporary file that exists
// but is not noted, nor removes a name that has just become a finished file.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace zambbs::host
