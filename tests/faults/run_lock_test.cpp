// SPDX-License-Identifier: GPL-3.0-or-later
// One run per folder. While a run holds its folder (stopped by strace at a
// catalogue in the middle of its lists), a second zambbs there ends at once
// with exit status 1 and one line, whether it would ask or run in batch mode,
// and changes nothing, naming --wait; with --wait it waits in flock(2) until
// the first has ended, then makes its own run; with --wait=SECONDS it gives
// up after that long.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/fakes/run_log.h"
#include "tests/faults/fault_rig.h"
#include "tests/faults/stopped_run.h"

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 20;
// The first run is held at this category's catalogue: the lists before it
// are made, its own is in progress.
constexpr int kHeldAt = 4;

// Every file below work but strace's logs, by relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const TempDir& work) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
    const std::string relative = fs::relative(entry.path(), work.path()).string();
    if (relative.starts_with("strace")) continue;
    files[relative] = entry.is_regular_file() ? work.ReadFile(relative) : "<folder>";
  }
  return files;
}

// A folder whose first run is held by strace at catalogue kHeldAt, and its
// files as they stand then.
class RunLock : public ::testing::Test {
 protected:
  void SetUp() override {
    LayDisc(work, kRecords);
    held = std::make_unique<StoppedRun>(work, kHeldAt);
    ASSERT_TRUE(held->WaitForStop()) << "the first run was not stopped:\n" << held->Log();
    before = Snapshot(work);
  }

  TempDir work;
  std::unique_ptr<StoppedRun> held;
  std::map<std::string, std::string> before;
};

TEST_F(RunLock, SecondRunInTheFolderEndsAtOnceAndChangesNothing) {
  ASSERT_TRUE(work.Exists(ListFile(kHeldAt - 1)));

  const std::string said = "zambbs: another zambbs is running in " + work.path().string() +
                           " (--wait waits for it to end)\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool started_elsewhere = false;
  };
  const Case cases[] = {
      {"batch", {"--batch"}},
      {"asking", {}},
      {"from elsewhere with -C", {"--batch", "-C", work.path().string()}, true},
      {"quiet", {"--batch", "--quiet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path start = c.started_elsewhere ? fs::path("/") : work.path();
    Finished second = RunZambbs(start, "\r\r\r", {.args = c.args});
    EXPECT_EQ(second.ExitCode(), 1) << second.Describe();
    EXPECT_EQ(second.err, said);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(Snapshot(work), before);
  }

  // The first run goes on to its end as if alone.
  held->Resume();
  Finished ran = held->Wait();
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  for (int i = 1; i <= kCategories; ++i) EXPECT_TRUE(work.Exists(ListFile(i))) << ListFile(i);
  EXPECT_TRUE(work.Exists(kSettingsName));
}

TEST_F(RunLock, WaitTakesTheFolderWhenTheFirstRunHasEnded) {
  // The second run is stopped by strace in its flock(2), which cannot have
  // taken the folder, since the first run holds it: it waits there.
  std::unique_ptr<StoppedRun> second =
      StoppedRun::AtFirstCall(work, "flock", "strace-second.log", "", {"--batch", "--wait"});
  ASSERT_TRUE(second->WaitForStop()) << "the second run did not reach flock:\n" << second->Log();
  EXPECT_EQ(Snapshot(work), before);

  held->Resume();
  Finished first_ran = held->Wait();
  EXPECT_EQ(first_ran.ExitCode(), 0) << first_ran.Describe();
  second->Resume();
  Finished second_ran = second->Wait();
  EXPECT_EQ(second_ran.ExitCode(), 0) << second_ran.Describe();
  EXPECT_EQ(second_ran.err, "");
  EXPECT_EQ(SplitLog(second_ran.out).summary.find("<time> zambbs: 39 lists, "), 0u)
      << second_ran.out;
}

// A nightly run that finds the folder still held gives up after the time it
// was given, so that a run that hangs does not pile up the nights behind it:
// the busy message, exit status 1, nothing changed.
TEST_F(RunLock, WaitWithSecondsGivesUpAfterThemWithTheBusyMessage) {
  // The timer's SIGALRM ends the wait also where the program was started
  // with SIGALRM ignored (nohup-style) or blocked (a mask kept across exec).
  struct Case {
    std::string wait;
    std::chrono::seconds at_least;
    std::vector<int> ignored = {};
    std::vector<int> blocked = {};
  };
  const Case cases[] = {{"--wait=2", std::chrono::seconds(2)},
                        {"--wait=0", std::chrono::seconds(0)},
                        {"--wait=1", std::chrono::seconds(1), {SIGALRM}},
                        {"--wait=1", std::chrono::seconds(1), {}, {SIGALRM}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait + (c.ignored.empty() ? "" : ", SIGALRM ignored") +
                 (c.blocked.empty() ? "" : ", SIGALRM blocked"));
    const auto start = std::chrono::steady_clock::now();
    Finished second = RunZambbs(work.path(), "",
                                {.args = {"--batch", "--quiet", c.wait},
                                 .ignored_signals = c.ignored,
                                 .blocked_signals = c.blocked});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(second.ExitCode(), 1) << second.Describe();
    EXPECT_EQ(second.err, "zambbs: another zambbs is still running in " + work.path().string() +
                              " after " + c.wait + "\n");
    EXPECT_EQ(second.out, "");
    EXPECT_GE(took, c.at_least);
    EXPECT_EQ(Snapshot(work), before);
  }

  // The first run was not disturbed, and the folder is free again after it.
  held->Resume();
  Finished first_ran = held->Wait();
  EXPECT_EQ(first_ran.ExitCode(), 0) << first_ran.Describe();
  Finished again = RunZambbs(work.path(), "", {.args = {"--batch", "--quiet", "--wait=2"}});
  EXPECT_EQ(again.ExitCode(), 0) << again.Describe();
  EXPECT_EQ(again.out + again.err, "");
}

// The timer of --wait=SECONDS is no way around the signals: a SIGALRM that
// another process sends ends the waiting run at once, by that signal, as it
// ends a run without the option, and nothing is changed.
TEST_F(RunLock, AlarmSentToATimedWaitEndsIt) {
  std::unique_ptr<StoppedRun> second = StoppedRun::AtFirstCall(
      work, "flock", "strace-second.log", "", {"--batch", "--quiet", "--wait=15"});
  ASSERT_TRUE(second->WaitForStop()) << "the second run did not reach flock:\n" << second->Log();
  second->Signal(SIGALRM);
  Finished ended = second->Wait();
  EXPECT_EQ(ended.Signal(), SIGALRM) << ended.Describe();
  EXPECT_EQ(Snapshot(work), before);

  held->Resume();
  Finished first_ran = held->Wait();
  EXPECT_EQ(first_ran.ExitCode(), 0) << first_ran.Describe();
}

}  // namespace
}  // namespace zambbs::testing
