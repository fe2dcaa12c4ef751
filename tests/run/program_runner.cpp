/*
 * Runs the built program as a child process and returns its exit status and printed text. The key
 * file, arguments and optional pseudo-terminal are prepared before fork; the child then puts its
 * descriptors in place and calls execv, while the parent waits and reads the output files
 * afterwards.
 */
#include "tests/run/program_runner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/fakes/temp_dir.h"

#ifndef ZAMBBS_BINARY
#error "ZAMBBS_BINARY must name the built program"
#endif

namespace zambbs::testing {

const char* ProgramPath() { return ZAMBBS_BINARY; }

Ran RunZambbs(const ProgramRun& run) {
  TempDir io;
  io.WriteFile("keys", run.keys.value_or(""));
  const std::string in_path = (io.path() / "keys").string();
  const std::string out_path = (io.path() / "out").string();
  const std::string err_path = (io.path() / "err").string();
  std::vector<const char*> argv{ZAMBBS_BINARY};
  for (const std::string& arg : run.args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  int terminal = -1;
  std::string terminal_path;
  if (run.stdin_terminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0) {
      terminal_path = ptsname(terminal);
    }
  }

  pid_t child = fork();
  if (child == 0) {
    // A pending alarm survives execv, so SIGALRM ends a hung program; WIFEXITED is then false and
    // exit_status stays -1.
    alarm(20);
    int in = run.stdin_terminal ? open(terminal_path.c_str(), O_RDWR | O_NOCTTY)
                                : open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 marks a failed setup, 127 a failed execv. _exit keeps the child from flushing stdio
    // buffers copied from the parent.
    if (in < 0 || out < 0 || err < 0 || chdir(run.folder.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(in);
    close(out);
    close(err);
    // As cron may start it: no standard input at all.
    if (!run.keys) close(STDIN_FILENO);
    execv(ZAMBBS_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  Ran ran;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    ran.exit_status = WEXITSTATUS(status);
  }
  // Closed after the wait: closing the master sooner would hang up the child's terminal.
  if (terminal >= 0) close(terminal);
  ran.out = io.ReadFile("out");
  ran.err = io.ReadFile("err");
  return ran;
}

}  // namespace zambbs::testing
