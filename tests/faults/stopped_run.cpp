// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/faults/stopped_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

// Starts the program under strace with an inject rule that sends it SIGSTOP, so that a test can
// act while it is held. Both public ways in only build strace options; the private constructor
// prepares the log and its watch before it starts the child. A test calls WaitForStop first, then
// Signal or Resume, and Wait last, since a stopped program cannot end by itself.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// -P keeps the rule to calls on this one catalogue, so when=1 counts its reads and not those of
// other files.
StoppedRun::StoppedRun(const TempDir& work, int category, std::string_view keys,
                       std::vector<std::string> args, std::vector<int> ignored)
    : StoppedRun(work, "strace.log",
                 {"-P", (work.path() / CatalogFile(category)).string(), "-e", "trace=pread64", "-e",
                  "inject=pread64:signal=SIGSTOP:when=1"},
                 keys, std::move(args), std::move(ignored)) {}

std::unique_ptr<StoppedRun> StoppedRun::AtFirstCall(const TempDir& work, const std::string& call,
                                                    const std::string& log_name,
                                                    std::string_view keys,
                                                    std::vector<std::string> args) {
  return std::unique_ptr<StoppedRun>(new StoppedRun(
      work, log_name, {"-e", "trace=" + call, "-e", "inject=" + call + ":signal=SIGSTOP:when=1"},
      keys, std::move(args), {}));
}

StoppedRun::StoppedRun(const TempDir& work, const std::string& log_name,
                       std::vector<std::string> stop, std::string_view keys,
                       std::vector<std::string> args, std::vector<int> ignored)
    : log_(work.path() / log_name) {
  // The log must exist before the watch is added, as inotify_add_watch fails on a missing path.
  std::ofstream(log_).flush();
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0) inotify_add_watch(inotify_, log_.c_str(), IN_MODIFY);
  // The caller's options are kept and detect_leaks=0 goes last, so it wins over an earlier
  // setting; with none set the value is ":detect_leaks=0".
  const char* asan = getenv("ASAN_OPTIONS");
  ChildSetup setup;
  setup.args = std::move(args);
  // strace passes what it was started with on to the program.
  setup.ignored_signals = std::move(ignored);
  // LeakSanitizer cannot work under ptrace; the sanitizer build leaves it out.
  setup.wrapper = {"env",
                   "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0",
                   "strace", "-o", log_.string()};
  setup.wrapper.insert(setup.wrapper.end(), stop.begin(), stop.end());
  child_ = Child::Start(work.path(), keys, setup);
}

StoppedRun::~StoppedRun() {
  if (inotify_ >= 0) close(inotify_);
}

bool StoppedRun::WaitForStop() {
  while (!LogSays("--- stopped by SIGSTOP ---")) {
    if (inotify_ < 0 || !child_->PumpUntilReadable(inotify_, kRunTimeout)) return false;
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    // Drains the queue before the log is read again, so a later write queues a new event;
    // IN_NONBLOCK makes read fail once the queue is empty.
    while (read(inotify_, events, sizeof events) > 0) {
    }
  }
  return true;
}

void StoppedRun::Signal(int number) {
  const pid_t program = ProgramPid();
  // This check must come before kill, because a pid of -1 would signal every process the caller
  // may signal.
  ASSERT_GT(program, 0) << "no program under strace";
  ASSERT_EQ(kill(program, number), 0);
  ASSERT_EQ(kill(program, SIGCONT), 0);
}

void StoppedRun::Resume() {
  const pid_t program = ProgramPid();
  ASSERT_GT(program, 0) << "no program under strace";
  ASSERT_EQ(kill(program, SIGCONT), 0);
}

std::string StoppedRun::Log() const { return ReadAll(log_); }

bool StoppedRun::LogSays(const std::string& line) const {
  return ReadAll(log_).find(line) != std::string::npos;
}

pid_t StoppedRun::ProgramPid() const {
  const std::string tracer = std::to_string(child_->pid());
  std::ifstream children("/proc/" + tracer + "/task/" + tracer + "/children");
  // Stays -1 when the file is missing or empty, as after strace has ended.
  pid_t pid = -1;
  children >> pid;
  return pid;
}

}  // namespace zambbs::testing
