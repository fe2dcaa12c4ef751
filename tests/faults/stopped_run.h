// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program under strace, stopped (SIGSTOP) at its first read of a
// category's catalogue, when that category's list has just been started, or
// at its first call of a given system call.
// strace notes the stop in its log, and the test waits on the log through
// inotify: the stop is a state it sees, not a time it guesses.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::testing {

class StoppedRun {
 public:
  // The program in work with keys on stdin and args on its command line,
  // started with each signal of ignored ignored (as nohup does); strace's
  // log is strace.log in work.
  StoppedRun(const TempDir& work, int category, std::string_view keys = "\r\r\r",
             std::vector<std::string> args = {}, std::vector<int> ignored = {});
  // The program in work stopped at its first call of the system call call,
  // wherever it is made; strace's log is log_name in work.
  static std::unique_ptr<StoppedRun> AtFirstCall(const TempDir& work, const std::string& call,
                                                 const std::string& log_name,
                                                 std::string_view keys = "\r\r\r",
                                                 std::vector<std::string> args = {});
  ~StoppedRun();
  StoppedRun(const StoppedRun&) = delete;
  StoppedRun& operator=(const StoppedRun&) = delete;

  // Waits until strace reports the program stopped; false if the run ended
  // or the time ran out first.
  bool WaitForStop();

  // The signal to the stopped program, then SIGCONT: the program takes the
  // signal before it runs on.
  void Signal(int number);
  // SIGCONT alone: the program runs on.
  void Resume();

  Finished Wait() { return child_->Wait(); }
  std::string Log() const;

 private:
  StoppedRun(const TempDir& work, const std::string& log_name, std::vector<std::string> stop,
             std::string_view keys, std::vector<std::string> args, std::vector<int> ignored);
  bool LogSays(const std::string& line) const;
  // strace's one child is the program.
  pid_t ProgramPid() const;

  std::filesystem::path log_;
  int inotify_ = -1;
  std::unique_ptr<Child> child_;
};

}  // namespace zambbs::testing
