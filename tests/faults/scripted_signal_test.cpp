// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM and SIGHUP in scripted mode, in the middle of a list:
// the handler ends the run with 128 + the signal, says so on stderr, saves
// nothing and leaves no temporary file: the output folder holds category
// lists and nothing else, and the list being written keeps what it held.
//
// The signal comes at a known point of the run, however fast the machine:
// strace stops the program (SIGSTOP) at its first read of a chosen
// catalogue, when that category's list has just been started; the signal is
// sent to the stopped program, and SIGCONT lets it take the signal before it
// goes on.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

constexpr int kRecords = 200;
// The category whose list is in progress when the signal comes: the lists
// before it are done.
constexpr int kSignalledList = 4;

// The program under strace, stopped at the first read of a category's
// catalogue. strace notes the stop in its log, and the test waits on the
// log through inotify: the stop is a state it sees, not a time it guesses.
class StoppedRun {
 public:
  StoppedRun(const TempDir& work, int category) : log_(work.path() / "strace.log") {
    std::ofstream(log_).flush();
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) inotify_add_watch(inotify_, log_.c_str(), IN_MODIFY);
    const char* asan = getenv("ASAN_OPTIONS");
    ChildSetup setup;
    // LeakSanitizer cannot work under ptrace; the sanitizer build leaves it out.
    setup.wrapper = {"env",
                     "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0",
                     "strace",
                     "-o",
                     log_.string(),
                     "-P",
                     (work.path() / CatalogFile(category)).string(),
                     "-e",
                     "trace=pread64",
                     "-e",
                     "inject=pread64:signal=SIGSTOP:when=1"};
    child_ = Child::Start(work.path(), "\r\r\r", setup);
  }
  ~StoppedRun() {
    if (inotify_ >= 0) close(inotify_);
  }
  StoppedRun(const StoppedRun&) = delete;
  StoppedRun& operator=(const StoppedRun&) = delete;

  // Waits until strace reports the program stopped; false if the run ended
  // or the time ran out first.
  bool WaitForStop() {
    while (!LogSays("--- stopped by SIGSTOP ---")) {
      if (inotify_ < 0 || !child_->PumpUntilReadable(inotify_, kRunTimeout)) return false;
      alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
      while (read(inotify_, events, sizeof events) > 0) {
      }
    }
    return true;
  }

  // The signal to the stopped program, then SIGCONT: the program takes the
  // signal before it runs on.
  void Signal(int number) {
    const pid_t program = ProgramPid();
    ASSERT_GT(program, 0) << "no program under strace";
    ASSERT_EQ(kill(program, number), 0);
    ASSERT_EQ(kill(program, SIGCONT), 0);
  }

  Finished Wait() { return child_->Wait(); }
  std::string Log() const { return ReadAll(log_); }

 private:
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool LogSays(const std::string& line) const {
    return ReadAll(log_).find(line) != std::string::npos;
  }
  // strace's one child is the program.
  pid_t ProgramPid() const {
    const std::string tracer = std::to_string(child_->pid());
    std::ifstream children("/proc/" + tracer + "/task/" + tracer + "/children");
    pid_t pid = -1;
    children >> pid;
    return pid;
  }

  std::filesystem::path log_;
  int inotify_ = -1;
  std::unique_ptr<Child> child_;
};

TEST(ScriptedSignals, EndTheRunWith128PlusNAndLeaveOnlyWholeNames) {
  const struct {
    int number;
    const char* said;
  } signals[] = {
      {SIGINT, "zambbs: interrupted"},
      {SIGTERM, "zambbs: terminated"},
      {SIGHUP, "zambbs: hung up"},
  };
  std::set<std::string> list_names;
  for (int category = 1; category <= kCategories; ++category) {
    list_names.insert(DirCode(category) + ".BBS");
  }
  for (const auto& signal : signals) {
    SCOPED_TRACE(signal.said);
    TempDir work;
    LayDisc(work, kRecords);

    StoppedRun run(work, kSignalledList);
    ASSERT_TRUE(run.WaitForStop()) << "the program was not stopped; strace said:\n" << run.Log();
    // The lists before are done; the one in progress is not yet a list.
    std::vector<std::string> in_progress;
    for (const std::string& name : FolderNames(work, kOutDir)) {
      if (!list_names.count(name)) in_progress.push_back(name);
    }
    EXPECT_EQ(in_progress.size(), 1u) << "a list should be in progress";
    for (int i = 1; i < kSignalledList; ++i) EXPECT_TRUE(work.Exists(ListFile(i))) << ListFile(i);
    EXPECT_FALSE(work.Exists(ListFile(kSignalledList)));
    run.Signal(signal.number);
    Finished ran = run.Wait();

    EXPECT_EQ(ran.ExitCode(), 128 + signal.number) << ran.Describe();
    EXPECT_NE(ran.err.find(signal.said), std::string::npos) << ran.Describe();
    EXPECT_FALSE(work.Exists(kSettingsName));
    for (const std::string& name : FolderNames(work, kOutDir)) {
      EXPECT_TRUE(list_names.count(name)) << "left behind: " << name;
    }
  }
}

// The signal comes while the list of category 4 is written over an earlier
// run's lists: each list is then either the new one, whole, or the earlier
// one, byte for byte, and exactly the lists before the signal are new.
TEST(ScriptedSignals, DuringAListKeepThatListAsItWas) {
  TempDir reference;
  LayDisc(reference, kRecords);
  ASSERT_EQ(RunZambbs(reference.path(), "\r\r\r").ExitCode(), 0);

  TempDir work;
  LayDisc(work, kRecords);
  auto old_text = [](int i) { return "earlier run's " + ListFile(i) + "\r\n"; };
  for (int i = 1; i <= kCategories; ++i) work.WriteFile(ListFile(i), old_text(i));

  StoppedRun run(work, kSignalledList);
  ASSERT_TRUE(run.WaitForStop()) << "the program was not stopped; strace said:\n" << run.Log();
  run.Signal(SIGTERM);
  Finished ran = run.Wait();

  EXPECT_FALSE(ran.timed_out);
  EXPECT_EQ(ran.ExitCode(), 128 + SIGTERM) << ran.Describe();
  int first_old = 0;
  for (int i = 1; i <= kCategories; ++i) {
    const std::string list = work.ReadFile(ListFile(i));
    if (list == old_text(i)) {
      if (first_old == 0) first_old = i;
      continue;
    }
    EXPECT_EQ(first_old, 0) << ListFile(i) << " is new after an earlier list that was not";
    EXPECT_TRUE(list == reference.ReadFile(ListFile(i)))
        << ListFile(i) << " is neither old nor whole";
  }
  EXPECT_EQ(first_old, kSignalledList) << "the list in progress, and only it and those after it, "
                                          "should be as they were";
  for (const std::string& name : FolderNames(work, kOutDir)) {
    EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
  }
  EXPECT_FALSE(work.Exists(kSettingsName));
}

}  // namespace
}  // namespace zambbs::testing
