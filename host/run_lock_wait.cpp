// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/run_lock_wait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "host/files/unique_fd.h"
#include "host/terminal/screen_text.h"

namespace zambbs::host {
namespace {

std::string FolderShown() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return EscapedHostText(error ? std::string(".") : current.native());
}

// The SIGALRM that breaks a waiting flock(2) off with EINTR: the handler
// does nothing, and it is installed without SA_RESTART.
void NoteAlarm(int) {}

// A timer that sends SIGALRM once the wait is over, and every second after,
// so that an alarm that came just before flock(2) began waiting is followed
// by another. Put back as it was when the wait ends.
class AlarmTimer {
 public:
  explicit AlarmTimer(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = NoteAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
    itimerval timer{};
    timer.it_value.tv_sec = seconds;
    timer.it_interval.tv_sec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  ~AlarmTimer() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }
  AlarmTimer(const AlarmTimer&) = delete;
  AlarmTimer& operator=(const AlarmTimer&) = delete;

 private:
  struct sigaction previous_ {};
};

enum class Taken { kYes, kBusy, kNoLock };

// flock(2) on folder, waiting for at most seconds when they are given.
Taken Lock(int folder, const LockWait& wait) {
  if (!wait.wait || wait.seconds == 0u) {
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) return Taken::kYes;
    return errno == EWOULDBLOCK ? Taken::kBusy : Taken::kNoLock;
  }
  std::optional<AlarmTimer> timer;
  std::chrono::steady_clock::time_point deadline{};
  if (wait.seconds) {
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*wait.seconds);
    timer.emplace(*wait.seconds);
  }
  while (flock(folder, LOCK_EX) != 0) {
    if (errno != EINTR) return Taken::kNoLock;
    if (wait.seconds && std::chrono::steady_clock::now() >= deadline) return Taken::kBusy;
  }
  return Taken::kYes;
}

}  // namespace

std::string LockRunFolder(const LockWait& wait) {
  // A folder the user may enter but not list, or a file system without
  // locks, runs as it did before there was a lock: only a lock that another
  // run holds stops the run.
  UniqueFd folder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return "";
  switch (Lock(folder.get(), wait)) {
    case Taken::kYes:
      // Kept open, and so locked, until the program ends.
      static_cast<void>(folder.release());
      return "";
    case Taken::kNoLock:
      return "";
    case Taken::kBusy:
      break;
  }
  if (wait.wait) {
    return "another zambbs is still running in " + FolderShown() +
           " after --wait=" + std::to_string(wait.seconds.value_or(0));
  }
  return "another zambbs is running in " + FolderShown() + " (--wait waits for it to end)";
}

}  // namespace zambbs::host
