// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line, GNU style: what the user asked for, read from the
// arguments alone. Nothing here looks at files or folders; the host checks
// the folders named when it starts.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zambbs {

// --drive X=PATH: drive X: (letter in upper case) is the host path PATH.
struct DriveOption {
  char letter = 0;
  std::string path;

  bool operator==(const DriveOption&) const = default;
};

struct CommandLine {
  enum class Action {
    kRun,         // the program itself
    kHelp,        // --help: usage to stdout, exit 0
    kVersion,     // --version: name and version to stdout, exit 0
    kWrongUsage,  // error holds the one-line complaint; exit 2
  };
  Action action = Action::kRun;
  // --batch: the keys ENTER, ENTER, ENTER instead of stdin.
  bool batch = false;
  // -q, --quiet: a run that goes well writes nothing on stdout or stderr
  // unless stdout is a terminal; a fault is still reported on stderr.
  bool quiet = false;
  // --wait: wait for another run in the same folder to end, instead of
  // ending at once; with --wait=SECONDS for that long at most.
  bool wait = false;
  std::optional<unsigned> wait_seconds;
  // -C DIR, --directory DIR: the folder to run in. Several are taken in
  // turn, each relative to the one before; empty when none was given.
  std::filesystem::path directory;
  // In the order given; one per letter.
  std::vector<DriveOption> drives;
  std::string error;
};

// args are the arguments after the program's name. --help and --version end
// the reading at once, as the first wrong argument does.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The complaint as it goes to stderr: "zambbs: <error>" and the hint to
// --help, each on its own line.
std::string WrongUsageText(const std::string& error);
std::string HelpText();
std::string VersionText();

}  // namespace zambbs
