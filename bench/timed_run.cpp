// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one command and says what it cost: wall time, user and system CPU of
// the command and its children, and the peak resident set, all from the
// kernel's accounting (wait4), to the microsecond.
//
//   zambbs_timed_run <stdin file> <log file> <command> [arguments...]
//
// The command runs in the current folder with stdin from the first file and
// stdout and stderr into the second. One line goes to stdout:
//   <wall s> <user s> <system s> <peak RSS KB>
// The exit status is the command's (1 when it was killed or could not start).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <stdin file> <log file> <command> [arguments...]\n", argv[0]);
    return 2;
  }
  const int input = open(argv[1], O_RDONLY | O_CLOEXEC);
  const int log = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (input < 0 || log < 0) {
    std::fprintf(stderr, "zambbs_timed_run: %s\n", std::strerror(errno));
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    dup2(input, 0);
    dup2(log, 1);
    dup2(log, 2);
    execvp(argv[3], argv + 3);
    std::fprintf(stderr, "zambbs_timed_run: %s: %s\n", argv[3], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 1;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  std::printf("%.6f %.6f %.6f %ld\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime),
              usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1;
}
