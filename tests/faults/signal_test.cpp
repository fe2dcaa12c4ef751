// A run ended by SIGTERM while it writes the lists: the process does not
// end as a success, no settings file is written, since the run never
// reached its normal end, the list being written keeps its previous content
// and no temporary file is left. The terminal side of signals is tried with
// a real terminal elsewhere; this is the scripted run.

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

// Large enough that the run is still busy with the lists when the signal
// comes.
constexpr int kRecords = 2000;
constexpr int kListsBeforeSignal = 3;

// Watches a folder for files finished: closed after writing, or renamed into
// place as the lists are; the test waits on the descriptor instead of
// looking at the folder again and again.
class CloseWatch {
 public:
  explicit CloseWatch(const std::string& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
  }
  ~CloseWatch() {
    if (fd_ >= 0) close(fd_);
  }
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;

  int fd() const { return fd_; }

  // The number of files finished since the last call whose names end in
  // ext, and of files created whose names start with a dot (the temporary
  // files the lists are written to).
  int TakeClosed(const std::string& ext) {
    int created = 0;
    return Take(ext, created);
  }
  int TakeCreatedTemps() {
    int created = 0;
    Take("", created);
    return created;
  }

 private:
  int Take(const std::string& ext, int& created) {
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    int count = 0;
    while (true) {
      ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return count;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        if ((event->mask & IN_CREATE) != 0) {
          if (name.starts_with(".")) ++created;
        } else if (name.size() >= ext.size() &&
                   name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
          ++count;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_ = -1;
};

TEST(Termination, DuringTheListsEndsTheRunWithoutSaving) {
  TempDir work;
  LayDisc(work, kRecords);
  CloseWatch watch((work.path() / kOutDir).string());
  ASSERT_GE(watch.fd(), 0);

  std::unique_ptr<Child> child = Child::Start(work.path(), "\r\r\r");
  int closed = 0;
  while (closed < kListsBeforeSignal && child->PumpUntilReadable(watch.fd(), kRunTimeout)) {
    closed += watch.TakeClosed(".BBS");
  }
  ASSERT_GE(closed, kListsBeforeSignal) << "the run ended before its lists were under way";
  ASSERT_EQ(kill(child->pid(), SIGTERM), 0);
  Finished ran = child->Wait();

  EXPECT_FALSE(ran.timed_out);
  EXPECT_TRUE(ran.Signal() == SIGTERM || ran.ExitCode() == 128 + SIGTERM) << ran.Describe();
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/ALLFILES.LST"));
  EXPECT_FALSE(work.Exists(kSettingsName));
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/" + kSettingsName));
}

// The signal comes as the program starts the list of category 3 over an
// earlier run's lists: each list is then either the new one, whole, or the
// earlier one, byte for byte, and only the lists before the signal are new.
TEST(Termination, DuringAListKeepsThatListAsItWasAndLeavesNoTemporaryFile) {
  TempDir reference;
  LayDisc(reference, kRecords);
  ASSERT_EQ(RunZambbs(reference.path(), "\r\r\r").ExitCode(), 0);

  TempDir work;
  LayDisc(work, kRecords);
  auto old_text = [](int i) { return "earlier run's " + ListFile(i) + "\r\n"; };
  for (int i = 1; i <= kCategories; ++i) work.WriteFile(ListFile(i), old_text(i));
  CloseWatch watch((work.path() / kOutDir).string());
  ASSERT_GE(watch.fd(), 0);

  std::unique_ptr<Child> child = Child::Start(work.path(), "\r\r\r");
  int created = 0;
  while (created < kListsBeforeSignal && child->PumpUntilReadable(watch.fd(), kRunTimeout)) {
    created += watch.TakeCreatedTemps();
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
    EXPECT_TRUE(list == reference.ReadFile(ListFile(i))) << ListFile(i) << " is neither old nor whole";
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
