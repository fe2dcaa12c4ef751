// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGUSR1 in scripted mode, in the
// middle of a list: the handler ends the run with 128 + the signal, says so
// on stderr, saves nothing and leaves no temporary file: the output folder
// holds category lists and nothing else, and the list being written keeps
// what it held. A signal the program was started with ignored stays
// ignored, and the run goes on to its end.
//
// The signal comes at a known point of the run, however fast the machine:
// strace stops the program (SIGSTOP) at its first read of a chosen
// catalogue, when that category's list has just been started; the signal is
// sent to the stopped program, and SIGCONT lets it take the signal before it
// goes on.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"
#include "tests/faults/stopped_run.h"

namespace zambbs::testing {
namespace {

constexpr int kRecords = 200;
// The category whose list is in progress when the signal comes: the lists
// before it are done.
constexpr int kSignalledList = 4;

TEST(ScriptedSignals, EndTheRunWith128PlusNAndLeaveOnlyWholeNames) {
  const struct {
    int number;
    const char* said;
  } signals[] = {
      {SIGINT, "zambbs: interrupted"},
      {SIGTERM, "zambbs: terminated"},
      {SIGHUP, "zambbs: hung up"},
      {SIGQUIT, "zambbs: quit"},
      {SIGUSR1, "zambbs: ended by signal 10"},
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

// A signal that was ignored when the program started (nohup zambbs, or
// trap '' INT in the shell that runs it) stays ignored: it comes in the
// middle of the lists, as above, and the batch run goes on to its end with
// every file. A signal that was not ignored still ends the run.
TEST(ScriptedSignals, IgnoredAtTheStartStayIgnored) {
  const struct Case {
    const char* name;
    int ignored;
    int sent;
    const char* seen;  // strace's line for the signal's coming
    int exit_code;
    const char* said;
  } cases[] = {
      {"nohup, SIGHUP", SIGHUP, SIGHUP, "--- SIGHUP", 0, ""},
      {"trap '' INT, SIGINT", SIGINT, SIGINT, "--- SIGINT", 0, ""},
      {"nohup, SIGTERM", SIGHUP, SIGTERM, "--- SIGTERM", 128 + SIGTERM, "zambbs: terminated"},
      {"trap '' INT, SIGHUP", SIGINT, SIGHUP, "--- SIGHUP", 128 + SIGHUP, "zambbs: hung up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    LayDisc(work, kRecords);

    StoppedRun run(work, kSignalledList, "", {"--batch"}, {c.ignored});
    ASSERT_TRUE(run.WaitForStop()) << "the program was not stopped; strace said:\n" << run.Log();
    run.Signal(c.sent);
    Finished ran = run.Wait();

    EXPECT_EQ(ran.ExitCode(), c.exit_code) << ran.Describe();
    EXPECT_NE(run.Log().find(c.seen), std::string::npos) << "the signal never came:\n" << run.Log();
    if (c.exit_code != 0) {
      EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.Describe();
      continue;
    }
    EXPECT_EQ(ran.err, "");
    // The 39 lists, ALLFILES.BBS and ALLFILES.LST.
    EXPECT_EQ(FolderNames(work, kOutDir).size(), 41u);
    for (int i = 1; i <= kCategories; ++i) EXPECT_TRUE(work.Exists(ListFile(i))) << ListFile(i);
    EXPECT_TRUE(work.Exists(kSettingsName));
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
