// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef ZAMBBS_BINARY
#error "ZAMBBS_BINARY must name the built program"
#endif

namespace zambbs::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

Pipe MakePipe() {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return Pipe{ends[0], ends[1]};
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads what is there; at the end of the stream the descriptor is closed.
void Drain(int& fd, std::string& into) {
  char buffer[8192];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    into.append(buffer, static_cast<size_t>(got));
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  CloseFd(fd);
}

// Only async-signal-safe calls between fork and exec: the test program may
// hold locks of its own at the fork. terminal, when given, names the
// terminal to open as standard input; with neither it nor a keys pipe, there
// is none.
void TakeOver(const Pipe& in, const char* terminal, const Pipe& out, const Pipe& err,
              const ChildSetup& setup) {
  if (setup.file_size) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{*setup.file_size, *setup.file_size};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (setup.address_space) {
    const rlimit limit{*setup.address_space, *setup.address_space};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
  }
  for (int signal_number : setup.ignored_signals) signal(signal_number, SIG_IGN);
  if (!setup.blocked_signals.empty()) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : setup.blocked_signals) sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
  }
  const int in_fd = terminal != nullptr ? open(terminal, O_RDWR | O_NOCTTY) : in.read_end;
  if (terminal != nullptr && in_fd < 0) _exit(126);
  const int out_fd = setup.stdout_fd >= 0 ? setup.stdout_fd : out.write_end;
  const int err_fd = setup.stderr_fd >= 0 ? setup.stderr_fd : err.write_end;
  if ((in_fd >= 0 ? dup2(in_fd, STDIN_FILENO) : close(STDIN_FILENO)) < 0 ||
      dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
    _exit(126);
  }
  // A forked function never execs, so the close-on-exec ends would stay open
  // in it and in any child of its own, keeping the pipes open past its end.
  for (int fd : {in_fd, in.read_end, out.read_end, out.write_end, err.read_end, err.write_end}) {
    if (fd > STDERR_FILENO) close(fd);
  }
}

// The first file of that name in a folder of PATH, or the name itself.
std::string OnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string candidate = std::string(folders.substr(0, colon)) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
  }
  return name;
}

}  // namespace

int Finished::ExitCode() const {
  return !timed_out && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

int Finished::Signal() const { return WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0; }

std::string Finished::Describe() const {
  std::string text;
  if (timed_out) {
    text = "timed out and killed";
  } else if (WIFEXITED(wait_status)) {
    text = "exit " + std::to_string(WEXITSTATUS(wait_status));
  } else if (WIFSIGNALED(wait_status)) {
    text = "killed by signal " + std::to_string(WTERMSIG(wait_status));
  }
  return text + "; stderr: \"" + err + "\"";
}

std::unique_ptr<Child> Child::Start(const std::filesystem::path& folder, std::string_view keys,
                                    const ChildSetup& setup) {
  const std::string folder_text = folder.string();
  // The command is looked up here: between fork and exec nothing may allocate.
  const std::string command = setup.wrapper.empty() ? ZAMBBS_BINARY : OnPath(setup.wrapper[0]);
  std::vector<const char*> argv;
  for (const std::string& arg : setup.wrapper) argv.push_back(arg.c_str());
  argv.push_back(ZAMBBS_BINARY);
  for (const std::string& arg : setup.args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return Launch(keys, setup, [&folder_text, &command, &argv] {
    if (chdir(folder_text.c_str()) != 0) _exit(126);
    // The test program may ignore SIGPIPE, and an ignored signal stays
    // ignored across exec: the program is started as a shell starts it.
    signal(SIGPIPE, SIG_DFL);
    execv(command.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  });
}

std::unique_ptr<Child> Child::Fork(const std::function<int()>& body, const ChildSetup& setup) {
  return Launch("", setup, [&body] {
    // Nothing may leave the child but its exit: an exception would go on to
    // run the rest of the test program in the copy.
    try {
      _exit(body());
    } catch (...) {
      _exit(124);
    }
  });
}

std::unique_ptr<Child> Child::Launch(std::string_view keys, const ChildSetup& setup,
                                     const std::function<void()>& become) {
  std::unique_ptr<Child> child(new Child());
  Pipe in;
  std::string terminal;
  if (setup.input == ChildInput::kKeys) {
    in = MakePipe();
    // The keys are few; a pipe holds far more, so this write never waits.
    if (write(in.write_end, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      throw std::runtime_error("cannot put the keys into the pipe");
    }
    CloseFd(in.write_end);
  } else if (setup.input == ChildInput::kTerminal) {
    child->terminal_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (child->terminal_fd_ < 0 || grantpt(child->terminal_fd_) != 0 ||
        unlockpt(child->terminal_fd_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    terminal = ptsname(child->terminal_fd_);
  }
  Pipe out = setup.stdout_fd >= 0 ? Pipe{} : MakePipe();
  Pipe err = setup.stderr_fd >= 0 ? Pipe{} : MakePipe();

  child->pid_ = fork();
  if (child->pid_ == 0) {
    TakeOver(in, terminal.empty() ? nullptr : terminal.c_str(), out, err, setup);
    become();
    _exit(127);
  }
  CloseFd(in.read_end);
  CloseFd(out.write_end);
  CloseFd(err.write_end);
  child->out_fd_ = out.read_end;
  child->err_fd_ = err.read_end;
  if (child->pid_ < 0) throw std::runtime_error("fork failed");
  if (child->out_fd_ >= 0) fcntl(child->out_fd_, F_SETFL, O_NONBLOCK);
  if (child->err_fd_ >= 0) fcntl(child->err_fd_, F_SETFL, O_NONBLOCK);
  return child;
}

Child::~Child() {
  CloseFd(out_fd_);
  CloseFd(err_fd_);
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  CloseFd(terminal_fd_);
}

bool Child::PollOnce(int watch_fd, Clock::time_point deadline, bool& watch_ready) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  std::vector<pollfd> fds;
  for (int fd : {out_fd_, err_fd_, watch_fd}) {
    if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
  }
  if (poll(fds.data(), fds.size(), static_cast<int>(left)) < 0 && errno != EINTR) {
    throw std::runtime_error("poll failed");
  }
  for (const pollfd& entry : fds) {
    if (entry.revents == 0) continue;
    if (entry.fd == out_fd_)
      Drain(out_fd_, finished_.out);
    else if (entry.fd == err_fd_)
      Drain(err_fd_, finished_.err);
    else
      watch_ready = true;
  }
  return true;
}

bool Child::PumpUntilReadable(int watch_fd, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  bool watch_ready = false;
  while (PipesOpen() && !watch_ready) {
    if (!PollOnce(watch_fd, deadline, watch_ready)) return false;
  }
  return watch_ready;
}

Finished Child::Wait(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  bool unused = false;
  while (PipesOpen()) {
    if (PollOnce(-1, deadline, unused)) continue;
    // A hung child is ended; its pipes close with it.
    kill(pid_, SIGKILL);
    finished_.timed_out = true;
    while (PipesOpen()) PollOnce(-1, Clock::now() + kRunTimeout, unused);
  }
  // Both pipes closed: the child has ended, or is about to.
  while (waitpid(pid_, &finished_.wait_status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return finished_;
}

Finished RunZambbs(const std::filesystem::path& folder, std::string_view keys,
                   const ChildSetup& setup) {
  return Child::Start(folder, keys, setup)->Wait();
}

Finished RunForked(const std::function<int()>& body, const ChildSetup& setup,
                   std::chrono::milliseconds timeout) {
  return Child::Fork(body, setup)->Wait(timeout);
}

}  // namespace zambbs::testing
