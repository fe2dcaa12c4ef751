// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A child process for tests: the built program started in a folder of its
// own, as a shell, a script or cron would start it (arguments, its keys on a
// pipe as the whole of standard input, or no input, or a terminal), or a
// function run in a forked copy of the test program. Either way its standard output
// and error are caught through pipes, and every wait is bounded: a child that
// hangs is killed and reported as timed out instead of stalling the test
// program.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zambbs::testing {

// How long one run may take before it is killed; far above what a run of
// the largest disc here needs, even under the sanitizers.
inline constexpr std::chrono::seconds kRunTimeout{20};

// What the program's standard input is.
enum class ChildInput {
  kKeys,      // the keys on a pipe, closed after them
  kClosed,    // none at all, as cron may start a program
  kTerminal,  // a terminal that nobody types on
};

struct ChildSetup {
  // RLIMIT_FSIZE for the child: no file it writes may grow past this many
  // bytes. SIGXFSZ is ignored, so a write beyond it fails with EFBIG, as a
  // full disk would fail it.
  std::optional<rlim_t> file_size = std::nullopt;
  // When 0 or more, the child's standard output is this descriptor (the
  // caller keeps and closes it) instead of a pipe, and Finished::out stays
  // empty.
  int stdout_fd = -1;
  // The same for standard error; Finished::err stays empty then.
  int stderr_fd = -1;
  // The program's arguments after its name.
  std::vector<std::string> args = {};
  ChildInput input = ChildInput::kKeys;
  // A command the program is started under, such as strace: its name (found
  // on PATH) and arguments, followed by the program's path and arguments.
  std::vector<std::string> wrapper = {};
  // RLIMIT_AS for the child (ulimit -v): the memory it may map, in bytes.
  std::optional<rlim_t> address_space = std::nullopt;
  // Signals the child starts with ignored, as nohup or a shell's trap ''
  // leave them; an ignored signal stays ignored across exec.
  std::vector<int> ignored_signals = {};
  // Signals the child starts with blocked; the mask, too, is kept across
  // exec.
  std::vector<int> blocked_signals = {};
};

struct Finished {
  int wait_status = 0;
  bool timed_out = false;
  std::string out;
  std::string err;

  // The exit status, or -1 when the child did not exit by itself.
  int ExitCode() const;
  // The signal that ended the child, or 0.
  int Signal() const;
  // Says how the run ended and what it printed on stderr, for failure notes.
  std::string Describe() const;
};

class Child {
 public:
  // Starts the program with folder as its current directory. The keys are
  // put into the pipe before the child starts, and the pipe is closed after
  // them, so a child that ends early cannot make the test wait or fail.
  static std::unique_ptr<Child> Start(const std::filesystem::path& folder, std::string_view keys,
                                      const ChildSetup& setup = {});
  // Runs body in a forked copy of the test program, with an empty standard
  // input; what body returns is the child's exit status. body writes what it
  // has to say to standard output with write(2): the child ends by _exit,
  // which flushes no stream.
  static std::unique_ptr<Child> Fork(const std::function<int()>& body,
                                     const ChildSetup& setup = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Collects output until watch_fd becomes readable (true), or the child has
  // closed both pipes or the time is up (false).
  bool PumpUntilReadable(int watch_fd, std::chrono::milliseconds timeout);
  // Collects the rest of the output and reaps the child; at the deadline the
  // child is killed.
  Finished Wait(std::chrono::milliseconds timeout = kRunTimeout);

 private:
  Child() = default;
  // Forks with standard input and the pipes in place; the child calls
  // become, which must not return.
  static std::unique_ptr<Child> Launch(std::string_view keys, const ChildSetup& setup,
                                       const std::function<void()>& become);
  // One round of poll over the open pipes and watch_fd; false at the deadline.
  bool PollOnce(int watch_fd, std::chrono::steady_clock::time_point deadline, bool& watch_ready);
  bool PipesOpen() const { return out_fd_ >= 0 || err_fd_ >= 0; }

  pid_t pid_ = -1;
  // The terminal given as standard input, held until the child is gone.
  int terminal_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool reaped_ = false;
  Finished finished_;
};

// Runs the program to its end.
Finished RunZambbs(const std::filesystem::path& folder, std::string_view keys,
                   const ChildSetup& setup = {});

// Runs body in a forked child to its end, or until the time is up.
Finished RunForked(const std::function<int()>& body, const ChildSetup& setup = {},
                   std::chrono::milliseconds timeout = kRunTimeout);

}  // namespace zambbs::testing
