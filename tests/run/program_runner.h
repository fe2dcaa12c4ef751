#pragma once
// The built program run as a script or cron would run it: in a chosen
// folder, with arguments, keys from a file on stdin (or stdin closed), and
// stdout and stderr caught in files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zambbs::testing {

struct ProgramRun {
  std::filesystem::path folder;
  std::vector<std::string> args;
  // The whole of stdin; nothing: stdin closed.
  std::optional<std::string> keys = std::string();
  // Instead of keys: stdin is a terminal (a pseudo-terminal nobody types on).
  bool stdin_terminal = false;
};

struct Ran {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// A program that has not ended after 20 seconds is killed, and the exit
// status is then -1.
Ran RunZambbs(const ProgramRun& run);

// The built program, as the build names it.
const char* ProgramPath();

}  // namespace zambbs::testing
