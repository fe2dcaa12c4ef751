// SIGINT, SIGTERM and SIGHUP in scripted mode, in the middle of a list:
// the handler ends the run with 128 + the signal, says so on stderr, saves
// nothing and leaves no temporary file: the output folder holds category
// lists and nothing else.

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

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

// Counts the files made in a folder, through inotify, so the test waits on
// a descriptor instead of looking again and again.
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

}  // namespace
}  // namespace zambbs::testing
