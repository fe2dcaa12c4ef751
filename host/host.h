#pragma once
// The machine the program runs on: a real terminal when stdin is a terminal
// (drawn on /dev/tty when stdout is redirected), otherwise a scripted
// keyboard reading keys from stdin; the tick clock; the DOS path mapping onto
// the current directory's "drives" folder.

#include <memory>
#include <optional>

#include "console/file_system.h"
#include "console/result.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace zambbs::host {

class Host {
 public:
  virtual ~Host() = default;
  virtual Terminal& terminal() = 0;
  virtual TickClock& clock() = 0;
  virtual FileSystem& files() = 0;
  // Gives the terminal back exactly as it was and leaves the final screen
  // where the user can read it: on a real terminal the screen's text (the
  // farewell lines, or the fatal report) is printed into the shell; in
  // scripted mode with stdout not a terminal the 25 rows go to stdout. A
  // fatal fault is then written to stderr with its path.
  virtual void Finish(const Screen& final_screen, const std::optional<Fault>& fatal) = 0;
};

// Chooses the real terminal or the scripted keyboard from stdin and stdout,
// and installs the handlers that restore the terminal on SIGINT, SIGTERM and
// SIGHUP.
std::unique_ptr<Host> StartHost();

}  // namespace zambbs::host
