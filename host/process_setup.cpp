// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/process_setup.h"

#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <system_error>

#include "console/outside_text.h"
#include "host/signals/signal_handlers.h"
#include "host/terminal/terminal_check.h"

namespace zambbs::host {

namespace {

// A path as the complaints show it: quoted, by the rule of messages.
// Built by appending: g++ 12 at -O3 warns (-Wrestrict) without cause on
// a string literal added to a temporary string.
std::string QuotedPath(const std::filesystem::path& path) {
  std::string quoted(1, '\'');
  quoted += HostTextForMessage(path.native());
  quoted += '\'';
  return quoted;
}

}  // namespace

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

std::filesystem::path CurrentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : current;
}

StartStep EnterRunFolder(HostOptions& options) {
  for (auto& [letter, path] : options.drives) {
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(path, error);
    struct stat info {};
    if (error || stat(whole.c_str(), &info) != 0) {
      return StartStep::Refused(kExitUsage, "drive " + std::string(1, letter) + ": " +
                                                QuotedPath(path) + ": " +
                                                std::strerror(error ? error.value() : errno));
    }
    path = whole;
  }
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
    return StartStep::Refused(kExitUsage, "cannot change to directory " +
                                              QuotedPath(options.directory) + ": " +
                                              std::strerror(errno));
  }
  return StartStep::Done();
}

StartStep TerminalProblem(const HostOptions& options) {
  if (options.batch || !StdinIsTerminal()) return StartStep::Done();
  std::string problem = ScreenTerminalProblem(STDIN_FILENO);
  if (problem.empty()) return StartStep::Done();
  return StartStep::Refused(kExitUsage, std::move(problem));
}

bool StdinIsTerminal() {
  static const bool terminal = isatty(STDIN_FILENO) == 1;
  return terminal;
}

void SetUpProcess() {
  // Only the character set is the user's: it decides how the screen's code
  // page shows. The program's own texts are English, and so are the system's
  // error texts in its complaints, which LC_MESSAGES would translate.
  std::setlocale(LC_CTYPE, "");
  // A file that reaches the size limit then fails its write with EFBIG,
  // which is reported as a full disk, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  IgnoreBrokenPipes();
  // In both modes: a signal removes the temporary files in progress.
  InstallSignalHandlers();
  // Every file of a run comes with buffers of a quarter megabyte (the
  // catalogue's window, the output file's), taken and given back for each
  // of the 39 categories in every pass: the heap keeps them for the next
  // file instead of handing them back to the system and asking again.
  // Larger blocks (a path of megabytes) still go straight back. The heap
  // grows a quarter megabyte at a time, in a handful of steps for a run.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 2 << 20);
  mallopt(M_TOP_PAD, 256 << 10);
}

}  // namespace zambbs::host
