// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/run_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "console/outside_text.h"
#include "host/files/unique_fd.h"
#include "host/process_setup.h"

namespace zambbs::host {
namespace {

std::string FolderShown() { return HostTextForMessage(CurrentDirectory().native()); }

// Whether SIGALRM was ignored or blocked when the wait began: one that
// another process sends then does not end the run, as it would not have
// without the timer.
volatile sig_atomic_t alarm_ignored = 0;

// The timer's SIGALRM breaks a waiting flock(2) off with EINTR: the handler
// is installed without SA_RESTART and does nothing. A SIGALRM that another
// process sends ends the run, as it does without the timer, by its own
// default action: nothing has been read or written yet.
void NoteAlarm(int number, siginfo_t* info, void*) {
  if (info->si_code == SI_TIMER || alarm_ignored) return;
  signal(number, SIG_DFL);
  raise(number);
}

// A timer that sends SIGALRM once the wait is over, and every second after,
// so that an alarm that came just before flock(2) began waiting is followed
// by another. SIGALRM is let through for the wait even where the program
// was started with it blocked (a blocked timer would never end the wait),
// and put back as it was, handler and mask, when the wait ends.
class AlarmTimer {
 public:
  explicit AlarmTimer(unsigned seconds) {
    struct sigaction action {};
    action.sa_sigaction = NoteAlarm;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, nullptr, &previous_);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_BLOCK, nullptr, &mask_before_);
    alarm_ignored = previous_.sa_handler == SIG_IGN || sigismember(&mask_before_, SIGALRM) == 1;
    sigaction(SIGALRM, &action, nullptr);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    itimerspec when{};
    when.it_value.tv_sec = seconds;
    when.it_interval.tv_sec = 1;
    if (armed_) timer_settime(timer_, 0, &when, nullptr);
  }
  ~AlarmTimer() {
    if (armed_) timer_delete(timer_);
    if (sigismember(&mask_before_, SIGALRM) == 1) {
      sigset_t alarm;
      sigemptyset(&alarm);
      sigaddset(&alarm, SIGALRM);
      sigprocmask(SIG_BLOCK, &alarm, nullptr);
    }
    sigaction(SIGALRM, &previous_, nullptr);
  }
  AlarmTimer(const AlarmTimer&) = delete;
  AlarmTimer& operator=(const AlarmTimer&) = delete;

  // False when no timer could be had: the wait would have no end then.
  bool armed() const { return armed_; }

 private:
  struct sigaction previous_ {};
  sigset_t mask_before_{};
  timer_t timer_{};
  bool armed_ = false;
};

enum class Taken { kYes, kBusy, kNoLock };

// flock(2) on folder, waiting for at most seconds when they are given.
Taken Lock(int folder, const LockWait& wait) {
  std::optional<AlarmTimer> timer;
  std::chrono::steady_clock::time_point deadline{};
  if (wait.seconds > 0u) {
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*wait.seconds);
    timer.emplace(*wait.seconds);
  }
  if (!wait.wait || wait.seconds == 0u || (timer && !timer->armed())) {
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) return Taken::kYes;
    return errno == EWOULDBLOCK ? Taken::kBusy : Taken::kNoLock;
  }
  while (flock(folder, LOCK_EX) != 0) {
    if (errno != EINTR) return Taken::kNoLock;
    if (wait.seconds && std::chrono::steady_clock::now() >= deadline) return Taken::kBusy;
  }
  return Taken::kYes;
}

}  // namespace

StartStep LockRunFolder(const LockWait& wait) {
  // A folder the user may enter but not list, or a file system without
  // locks, runs as it did before there was a lock: only a lock that another
  // run holds stops the run.
  UniqueFd folder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return StartStep::Done();
  switch (Lock(folder.get(), wait)) {
    case Taken::kYes:
      // Kept open, and so locked, until the program ends.
      static_cast<void>(folder.release());
      return StartStep::Done();
    case Taken::kNoLock:
      return StartStep::Done();
    case Taken::kBusy:
      break;
  }
  if (wait.wait) {
    return StartStep::Refused(kExitFailure,
                              "another zambbs is still running in " + FolderShown() +
                                  " after --wait=" + std::to_string(wait.seconds.value_or(0)));
  }
  return StartStep::Refused(kExitFailure, "another zambbs is running in " + FolderShown() +
                                              " (--wait waits for it to end)");
}

}  // namespace zambbs::host
