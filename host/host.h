// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine the program runs on: a real terminal when stdin is a terminal
// (drawn on /dev/tty when stdout is redirected), otherwise a scripted
// keyboard reading keys from stdin, or from a fixed text in batch mode; the
// tick clock; the DOS path mapping onto the current directory's "drives"
// folder and the drives given on the command line.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/file_system.h"
#include "base/result.h"
#include "base/run_tally.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "host/exit_status.h"
#include "host/posix_file_system.h"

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
  // scripted mode with stdout not a terminal the rows down to the last that
  // shows anything go to stdout. A fatal fault is then written to stderr
  // with its path (host/fault_report.h), and when stdout is not a terminal
  // the summary line of the tally follows, last. Quiet, stdout no terminal
  // gets neither screen nor summary. False when the screen, the summary or
  // the fault could not be written (a full disk under a redirection): the
  // caller's exit status says so. Memory that cannot be had leaves out the
  // parts that need it; it ends nothing here.
  virtual bool Finish(const Screen& final_screen, const std::optional<Fault>& fatal,
                      const RunTally& tally) = 0;
};

// What the command line asks of the host.
struct HostOptions {
  // The keys ENTER, ENTER, ENTER instead of stdin, whatever stdin is.
  bool batch = false;
  // Nothing on stdout when it is no terminal: a fault alone is written.
  bool quiet = false;
  // The folder to run in; empty: where the program was started.
  std::filesystem::path directory;
  // Drives given their own host path, by upper-case letter. Relative paths
  // are taken from where the program was started.
  DriveOverrides drives;
};

// The host file of a fault on a disc (an image's name, as the host's
// bytes) as the screen shows it: in the screen's code page, what the code
// page lacks escaped as \xHH. Empty for a fault that is not on a disc.
std::string HostFileForScreen(const Fault& fault);

// Sets up the process (SetUpProcess), then chooses the real terminal or the
// scripted keyboard from stdin and stdout (always the fixed keys in batch
// mode); the handlers installed restore the terminal on SIGINT, SIGTERM,
// SIGHUP, SIGQUIT and the other signals that would end the program.
std::unique_ptr<Host> StartHost(const HostOptions& options = {});

}  // namespace zambbs::host
