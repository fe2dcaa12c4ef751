// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/host.h"

#include <unistd.h>

#include <string>

#include "console/outside_text.h"
#include "host/data_folders.h"
#include "host/fault_report.h"
#include "host/final_output.h"
#include "host/posix_file_system.h"
#include "host/process_setup.h"
#include "host/real_tick_clock.h"
#include "host/scripted_keyboard.h"
#include "host/terminal/curses_terminal.h"
#include "host/terminal/screen_text.h"

namespace zambbs::host {

namespace {

// A batch run: ENTER at the starting prompt, on the layout screen and on the
// options screen.
constexpr std::string_view kBatchKeys = "\r\r\r";

PosixFileSystem MakeFileSystem(const HostOptions& options) {
  return PosixFileSystem(CurrentDirectory(), options.drives,
                         PosixFileSystem::FindFolder(ShippedLayoutsFolder));
}

class TerminalHost final : public Host {
 public:
  TerminalHost(std::unique_ptr<CursesTerminal> terminal, const HostOptions& options)
      : terminal_(std::move(terminal)), files_(MakeFileSystem(options)), quiet_(options.quiet) {}

  Terminal& terminal() override { return *terminal_; }
  TickClock& clock() override { return clock_; }
  FileSystem& files() override { return files_; }

  bool Finish(const Screen& final_screen, const std::optional<Fault>& fatal,
              const RunTally& tally) override {
    terminal_->End();
    // The alternate screen is gone with endwin; what the run ended with is
    // printed into the shell so that it stays readable in the scrollback.
    TextForm form = terminal_->utf8() ? TextForm::kUtf8 : TextForm::kAscii;
    return WriteRunEnd(ScreenForShell(final_screen, form, false), fatal, files_, tally, quiet_,
                       isatty(STDOUT_FILENO));
  }

 private:
  std::unique_ptr<CursesTerminal> terminal_;
  RealTickClock clock_;
  PosixFileSystem files_;
  bool quiet_ = false;
};

class ScriptedHost final : public Host {
 public:
  explicit ScriptedHost(const HostOptions& options)
      : keyboard_(options.batch ? ScriptedKeyboard(kBatchKeys) : ScriptedKeyboard(STDIN_FILENO)),
        files_(MakeFileSystem(options)),
        quiet_(options.quiet) {}

  Terminal& terminal() override { return keyboard_; }
  TickClock& clock() override { return clock_; }
  FileSystem& files() override { return files_; }

  bool Finish(const Screen& final_screen, const std::optional<Fault>& fatal,
              const RunTally& tally) override {
    // Someone watching sees the screen as it would have shown; a log gets
    // the rows that show anything, as UTF-8 with the control bytes escaped,
    // so that it shows where the run stopped.
    const bool to_terminal = isatty(STDOUT_FILENO);
    const TextForm screen_form = to_terminal ? TextForm::kUtf8 : TextForm::kLog;
    return WriteRunEnd(ScreenForShell(final_screen, screen_form, false), fatal, files_, tally,
                       quiet_, to_terminal);
  }

 private:
  ScriptedKeyboard keyboard_;
  RealTickClock clock_;
  PosixFileSystem files_;
  bool quiet_ = false;
};

}  // namespace

std::string HostFileForScreen(const Fault& fault) { return HostTextForScreen(fault.host_file); }

std::unique_ptr<Host> StartHost(const HostOptions& options) {
  SetUpProcess();
  if (!options.batch && StdinIsTerminal()) {
    if (std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open()) {
      return std::make_unique<TerminalHost>(std::move(terminal), options);
    }
    WriteAll(STDERR_FILENO,
             "zambbs: this terminal cannot be used (check TERM); reading keys as typed lines\n");
  }
  return std::make_unique<ScriptedHost>(options);
}

}  // namespace zambbs::host
