// SPDX-License-Identifier: GPL-3.0-or-later
// zambbs: BBS file lists from the catalogues of a shareware CD-ROM.

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/exit_status.h"
#include "host/fault_report.h"
#include "host/host.h"
#include "host/process_setup.h"
#include "host/run_lock.h"
#include "host/standard_descriptors.h"
#include "run/command_line.h"
#include "run/run_flow.h"

namespace {

using zambbs::host::kExitFailure;
using zambbs::host::kExitSuccess;
using zambbs::host::kExitUsage;

// Text for --help and --version; a write that fails is a failure, but for a
// reader that has gone (a closed pipe), which wanted no more of it.
int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitSuccess;
  if (errno == EPIPE) return kExitSuccess;
  std::fputs("zambbs: write error\n", stderr);
  return kExitFailure;
}

int WrongUsage(const std::string& error) {
  std::fputs(zambbs::WrongUsageText(error).c_str(), stderr);
  return kExitUsage;
}

int Refused(const zambbs::host::StartStep& step) {
  std::fputs(("zambbs: " + step.complaint() + "\n").c_str(), stderr);
  return step.exit_status();
}

int Main(int argc, char** argv) {
  const zambbs::CommandLine command =
      zambbs::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command.action) {
    case zambbs::CommandLine::Action::kHelp:
      return PrintAndExit(zambbs::HelpText());
    case zambbs::CommandLine::Action::kVersion:
      return PrintAndExit(zambbs::VersionText());
    case zambbs::CommandLine::Action::kWrongUsage:
      return WrongUsage(command.error);
    case zambbs::CommandLine::Action::kRun:
      break;
  }

  zambbs::host::OpenClosedStandardDescriptors();
  zambbs::host::HostOptions options;
  options.batch = command.batch;
  options.quiet = command.quiet;
  options.directory = command.directory;
  for (const zambbs::DriveOption& drive : command.drives) options.drives[drive.letter] = drive.path;
  if (zambbs::host::StartStep entered = zambbs::host::EnterRunFolder(options); !entered.ok()) {
    return WrongUsage(entered.complaint());
  }
  if (zambbs::host::StartStep checked = zambbs::host::TerminalProblem(options); !checked.ok()) {
    return Refused(checked);
  }
  if (zambbs::host::StartStep locked =
          zambbs::host::LockRunFolder({command.wait, command.wait_seconds});
      !locked.ok()) {
    return Refused(locked);
  }

  std::unique_ptr<zambbs::host::Host> host = zambbs::host::StartHost(options);
  zambbs::Console console(host->terminal(), host->clock());
  zambbs::RunTally tally;
  zambbs::Result<zambbs::RunOutcome> outcome = zambbs::RunProgram(console, host->files(), &tally);
  if (!outcome.ok()) {
    zambbs::ShowFatalReport(console, outcome.fault(),
                            zambbs::host::HostFileForScreen(outcome.fault()));
    host->Finish(console.screen(), outcome.fault(), tally);
    return kExitFailure;
  }
  // The lists stand; a log or report that could not be written is still a
  // failure of the run, as for any program whose output was lost.
  return host->Finish(console.screen(), std::nullopt, tally) ? kExitSuccess : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  zambbs::host::IgnoreBrokenPipes();
  // Memory that cannot be had anywhere outside the run (which reports it as
  // its fatal fault) ends the program the same way: the terminal given back
  // as the host goes, and the one line on stderr.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    return zambbs::host::ReportOutOfMemory();
  }
}
