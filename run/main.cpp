// SPDX-License-Identifier: GPL-3.0-or-later
// zambbs: BBS file lists from the catalogues of a shareware CD-ROM.

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/host.h"
#include "host/run_lock_wait.h"
#include "host/standard_descriptors.h"
#include "run/command_line.h"
#include "run/run_flow.h"

namespace {

// Text for --help and --version; a write that fails is exit status 1, but
// for a reader that has gone (a closed pipe), which wanted no more of it.
int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  if (errno == EPIPE) return 0;
  std::fputs("zambbs: write error\n", stderr);
  return 1;
}

int WrongUsage(const std::string& error) {
  std::fputs(zambbs::WrongUsageText(error).c_str(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zambbs::host::IgnoreBrokenPipes();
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
  if (std::string error = zambbs::host::EnterRunFolder(options); !error.empty()) {
    return WrongUsage(error);
  }
  if (std::string problem = zambbs::host::TerminalProblem(options); !problem.empty()) {
    std::fputs(("zambbs: " + problem + "\n").c_str(), stderr);
    return 2;
  }
  if (std::string busy = zambbs::host::LockRunFolder({command.wait, command.wait_seconds});
      !busy.empty()) {
    std::fputs(("zambbs: " + busy + "\n").c_str(), stderr);
    return 1;
  }

  std::unique_ptr<zambbs::host::Host> host = zambbs::host::StartHost(options);
  zambbs::Console console(host->terminal(), host->clock());
  zambbs::RunTally tally;
  zambbs::Result<zambbs::RunOutcome> outcome = zambbs::RunProgram(console, host->files(), &tally);
  if (!outcome.ok()) {
    zambbs::ShowFatalReport(console, outcome.fault(),
                            zambbs::host::HostFileForScreen(outcome.fault()));
    host->Finish(console.screen(), outcome.fault(), tally);
    return 1;
  }
  // The lists stand; a log or report that could not be written is still a
  // failure of the run, as for any program whose output was lost.
  return host->Finish(console.screen(), std::nullopt, tally) ? 0 : 1;
}
