// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM and SIGHUP in scripted mode, in the middle of a list:
// the handler ends the run with 128 + the signal, says so on stderr, saves
// nothing and leaves no temporary file: the output folder holds category
// lists and nothing else, and the list being written keeps what it held.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <set>
#include <string>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

// Large enough that a list takes a while to write, so that the signal finds
// one in progress.
constexpr int kRecords = 2000;
// The signal comes once the fourth list's file has been made: three lists
// are done and the fourth is being written.
constexpr int kFilesBeforeSignal = 4;
// In the test over an earlier run's lists: the signal comes as the third
// list is started.
constexpr int kListsBeforeSignal = 3;

// Counts the files made in a folder, through inotify, so the test waits on
// a descriptor instead of looking again and again. Lists are made as
// temporary files and renamed into place, so each file made is a list
// started.
class CreatedFiles {
 public:
  explicit CreatedFiles(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~CreatedFiles() {
    if (fd_ >= 0) close(fd_);
  }
  CreatedFiles(const CreatedFiles&) = delete;
  CreatedFiles& operator=(const CreatedFiles&) = delete;

  int fd() const { return fd_; }
  int Take() {
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    int count = 0;
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got; ++count) {
        at += static_cast<ssize_t>(sizeof(inotify_event) +
                                   reinterpret_cast<const inotify_event*>(buffer + at)->len);
      }
    }
    return count;
  }

 private:
  int fd_ = -1;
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
    CreatedFiles created_files((work.path() / kOutDir).string());
    ASSERT_GE(created_files.fd(), 0);

    std::unique_ptr<Child> child = Child::Start(work.path(), "\r\r\r");
    int created = 0;
    while (created < kFilesBeforeSignal &&
           child->PumpUntilReadable(created_files.fd(), kRunTimeout)) {
      created += created_files.Take();
    }
    ASSERT_GE(created, kFilesBeforeSignal) << "the run ended before its lists were under way";
    ASSERT_EQ(kill(child->pid(), signal.number), 0);
    Finished ran = child->Wait();

    EXPECT_EQ(ran.ExitCode(), 128 + signal.number) << ran.Describe();
    EXPECT_NE(ran.err.find(signal.said), std::string::npos) << ran.Describe();
    EXPECT_FALSE(work.Exists(kSettingsName));
    for (const std::string& name : FolderNames(work, kOutDir)) {
      EXPECT_TRUE(list_names.count(name)) << "left behind: " << name;
    }
  }
}

// The signal comes as the program starts the list of category 3 over an
// earlier run's lists: each list is then either the new one, whole, or the
// earlier one, byte for byte, and only the lists before the signal are new.
TEST(ScriptedSignals, DuringAListKeepThatListAsItWas) {
  TempDir reference;
  LayDisc(reference, kRecords);
  ASSERT_EQ(RunZambbs(reference.path(), "\r\r\r").ExitCode(), 0);

  TempDir work;
  LayDisc(work, kRecords);
  auto old_text = [](int i) { return "earlier run's " + ListFile(i) + "\r\n"; };
  for (int i = 1; i <= kCategories; ++i) work.WriteFile(ListFile(i), old_text(i));
  CreatedFiles created_files((work.path() / kOutDir).string());
  ASSERT_GE(created_files.fd(), 0);

  std::unique_ptr<Child> child = Child::Start(work.path(), "\r\r\r");
  int created = 0;
  while (created < kListsBeforeSignal &&
         child->PumpUntilReadable(created_files.fd(), kRunTimeout)) {
    created += created_files.Take();
  }
  ASSERT_GE(created, kListsBeforeSignal) << "the run ended before its lists were under way";
  ASSERT_EQ(kill(child->pid(), SIGTERM), 0);
  Finished ran = child->Wait();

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
  EXPECT_GE(first_old, 2) << "the signal came before the run started the lists";
  EXPECT_LE(first_old, kListsBeforeSignal) << "the signal came after the list it was meant for";
  for (const std::string& name : FolderNames(work, kOutDir)) {
    EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
  }
  EXPECT_FALSE(work.Exists(kSettingsName));
}

}  // namespace
}  // namespace zambbs::testing
