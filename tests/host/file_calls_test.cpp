// SPDX-License-Identifier: GPL-3.0-or-later
// The system calls behind the files, seen in order and made to fail: a list
// or the settings file takes the place of the old one only once it is
// written whole (and, for the settings, on the disk), and each forced
// error gives the system's message and leaves the old file as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "host/files/system_calls.h"
#include "host/posix_file_system.h"
#include "listing/category_table.h"
#include "listing/list_writers.h"
#include "listing/settings_record.h"
#include "run/settings_file.h"
#include "tests/fakes/catalog_records.h"
#include "tests/fakes/fake_terminal.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

// The name a call's file is known by: its file name, with the random part
// of a temporary file's name left out (".ZAMBBS.DAT.tmp").
std::string Known(std::string_view path) {
  std::string name = fs::path(path).filename().string();
  const size_t tmp = name.rfind(".tmp");
  if (!name.empty() && name[0] == '.' && tmp != std::string::npos) name.resize(tmp + 4);
  return name;
}

// Notes the calls on files, each as "call name" by the name the file was
// opened under, and fails the calls it is told to.
class RecordedCalls : public SystemCalls {
 public:
  // Fails the calls named call on a file whose known name holds name_part
  // with error, the first times of them (every one for -1).
  struct Forced {
    std::string call;
    std::string name_part;
    int error = 0;
    int times = 1;
  };
  std::vector<Forced> forced;
  std::vector<std::string> log;

  int Open(const char* path, int flags, mode_t mode) override {
    if (Fails("open", Known(path))) return -1;
    const int fd = SystemCalls::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = Known(path);
    return fd;
  }
  int Close(int fd) override {
    const std::string name = NameOf(fd);
    names_.erase(fd);
    const int result = SystemCalls::Close(fd);
    if (Fails("close", name)) return -1;
    return result;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (Fails("write", NameOf(fd))) return -1;
    return SystemCalls::Write(fd, data, size);
  }
  ssize_t Pread(int fd, void* data, size_t size, off_t offset) override {
    if (Fails("pread", NameOf(fd))) return -1;
    return SystemCalls::Pread(fd, data, size, offset);
  }
  ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, size_t size) override {
    if (Fails("copy", NameOf(out_fd))) return -1;
    return SystemCalls::CopyFileRange(in_fd, in_offset, out_fd, size);
  }
  int SyncFileRange(int fd, off_t offset, off_t size) override {
    if (Fails("writeback", NameOf(fd))) return -1;
    return SystemCalls::SyncFileRange(fd, offset, size);
  }
  int Fsync(int fd) override {
    if (Fails("fsync", NameOf(fd))) return -1;
    return SystemCalls::Fsync(fd);
  }
  int Rename(const char* from, const char* to) override {
    if (Fails("rename", Known(from) + " " + Known(to))) return -1;
    return SystemCalls::Rename(from, to);
  }
  int Unlink(const char* path) override {
    if (Fails("unlink", Known(path))) return -1;
    return SystemCalls::Unlink(path);
  }
  int Openat(int folder, const char* name, int flags, mode_t mode) override {
    if (Fails("open", Known(name))) return -1;
    const int fd = SystemCalls::Openat(folder, name, flags, mode);
    if (fd >= 0) names_[fd] = Known(name);
    return fd;
  }
  int Renameat(int folder, const char* from, const char* to) override {
    if (Fails("rename", Known(from) + " " + Known(to))) return -1;
    return SystemCalls::Renameat(folder, from, to);
  }
  int Unlinkat(int folder, const char* name) override {
    if (Fails("unlink", Known(name))) return -1;
    return SystemCalls::Unlinkat(folder, name);
  }
  int Syncfs(int fd) override {
    if (Fails("syncfs", NameOf(fd))) return -1;
    return SystemCalls::Syncfs(fd);
  }

  // Where the first entry "call name" is in the log; the log's end when
  // there is none.
  size_t First(std::string_view entry) const {
    return static_cast<size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }
  size_t Last(std::string_view entry) const {
    auto found = std::find(log.rbegin(), log.rend(), entry);
    return found == log.rend() ? log.size() : static_cast<size_t>(log.rend() - found - 1);
  }

 private:
  std::string NameOf(int fd) const {
    auto found = names_.find(fd);
    return found == names_.end() ? "?" : found->second;
  }
  bool Fails(const std::string& call, const std::string& name) {
    log.push_back(call + " " + name);
    for (Forced& force : forced) {
      if (force.call == call && force.times != 0 &&
          name.find(force.name_part) != std::string::npos) {
        if (force.times > 0) --force.times;
        errno = force.error;
        return true;
      }
    }
    return false;
  }

  std::map<int, std::string> names_;
};

// The first category of the table with a catalogue of records enough for
// its list to go out in several writes, and an old list in its place.
class FileCallsTest : public ::testing::Test {
 protected:
  FileCallsTest() {
    temp_.MakeDir("drives/D/BBSVEND");
    temp_.MakeDir("drives/C/TEMP");
    std::vector<zambbs::testing::RecordFields> records(2000);
    for (size_t i = 0; i < records.size(); ++i) records[i].name = "F" + std::to_string(i);
    temp_.WriteFile("drives/D/BBSVEND/" + std::string(table_[1].DirCode) + ".CAT",
                    zambbs::testing::RecordsBytes(records));
    temp_.WriteFile(ListFile(), "old list\r\n");
  }

  std::string ListName() const { return std::string(table_[1].DirCode) + "." + settings_.ListExt; }
  std::string ListFile() const { return "drives/C/TEMP/" + ListName(); }

  // The first list written: only the first category has a catalogue, and
  // a fault ends the pass.
  Status WriteLists() { return WriteListsWith(files_); }
  // The same through a file system of its own, which has held no file yet.
  Status WriteListsWith(FileSystem& files) {
    zambbs::testing::FakeTerminal terminal;
    zambbs::testing::FakeClock clock;
    Console console(terminal, clock);
    return WriteCategoryLists(console, files, settings_, table_);
  }

  bool NoTemporaryFileLeft(const std::string& folder) const {
    for (const auto& entry : fs::directory_iterator(temp_.path() / folder)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) return false;
    }
    return true;
  }

  TempDir temp_;
  PosixFileSystem files_{temp_.path()};
  SettingsRecord settings_;
  CategoryTable table_;
  RecordedCalls calls_;
};

TEST_F(FileCallsTest, AListTakesThePlaceOfTheOldOneOnlyOnceItIsWrittenWhole) {
  SystemCallsInPlace in_place(calls_);
  ASSERT_TRUE(WriteLists().ok());
  const std::string temp = "." + ListName() + ".tmp";
  const size_t rename = calls_.First("rename " + temp + " " + ListName());
  ASSERT_LT(rename, calls_.log.size()) << "the list replaces the old one by a rename";
  const size_t first_write = calls_.First("write " + temp);
  const size_t last_write = calls_.Last("write " + temp);
  // More than one write: the rename could come between them.
  ASSERT_LT(first_write, last_write);
  EXPECT_LT(last_write, rename) << "renamed before it was written whole";
  EXPECT_LT(calls_.Last("close " + temp), rename) << "renamed while still open";
  // Each whole piece's write-back is started once it is written, so that
  // the flush at the end of the pass finds less left to do; the last, shorter
  // one is left to that flush.
  EXPECT_LT(first_write, calls_.First("writeback " + temp));
  EXPECT_LT(calls_.Last("writeback " + temp), last_write);
  // Every list reaches the disk with the flush at the end of the pass.
  EXPECT_LT(rename, calls_.Last("syncfs TEMP"));
  EXPECT_EQ(temp_.ReadFile(ListFile()).substr(0, 3), "F0.");
}

TEST_F(FileCallsTest, TheSettingsFileTakesThePlaceOfTheOldOneOnlyOnceItIsOnTheDisk) {
  temp_.WriteFile("ZAMBBS.DAT", "old settings\r\n");
  SystemCallsInPlace in_place(calls_);
  ASSERT_TRUE(SaveSettings(files_, settings_).ok());
  const std::string temp = ".ZAMBBS.DAT.tmp";
  const size_t rename = calls_.First("rename " + temp + " ZAMBBS.DAT");
  ASSERT_LT(rename, calls_.log.size());
  const size_t fsync = calls_.First("fsync " + temp);
  ASSERT_LT(fsync, calls_.log.size()) << "the new settings file is made durable";
  EXPECT_LT(calls_.Last("write " + temp), fsync);
  EXPECT_LT(fsync, rename) << "renamed before its fsync";
  EXPECT_LT(calls_.Last("close " + temp), rename);
  EXPECT_NE(temp_.ReadFile("ZAMBBS.DAT"), "old settings\r\n");
}

// An interrupted call is made again: the run goes on as if it had not been.
TEST_F(FileCallsTest, InterruptedCallsAreMadeAgain) {
  const std::string temp = "." + ListName() + ".tmp";
  calls_.forced = {{"open", ".CAT", EINTR, 2},
                   {"pread", ".CAT", EINTR, 2},
                   {"write", temp, EINTR, 3},
                   {"open", temp, EINTR, 1},
                   {"syncfs", "TEMP", EINTR, 0}};
  std::string expected;
  {
    // The same run without faults, for the bytes it writes.
    TempDir plain;
    plain.MakeDir("drives/D/BBSVEND");
    plain.MakeDir("drives/C/TEMP");
    fs::copy(temp_.path() / "drives/D/BBSVEND", plain.path() / "drives/D/BBSVEND");
    PosixFileSystem plain_files(plain.path());
    zambbs::testing::FakeTerminal terminal;
    zambbs::testing::FakeClock clock;
    Console console(terminal, clock);
    ASSERT_TRUE(WriteCategoryLists(console, plain_files, settings_, table_).ok());
    expected = plain.ReadFile(ListFile());
  }
  SystemCallsInPlace in_place(calls_);
  ASSERT_TRUE(WriteLists().ok());
  for (const RecordedCalls::Forced& force : calls_.forced) {
    EXPECT_EQ(force.times, 0) << force.call << " " << force.name_part << " was not interrupted";
  }
  EXPECT_TRUE(temp_.ReadFile(ListFile()) == expected);
  EXPECT_TRUE(NoTemporaryFileLeft("drives/C/TEMP"));
}

// Each forced error: the message and path the pass ends with, the old list
// kept whole and no temporary file left.
TEST_F(FileCallsTest, EachForcedErrorGivesItsMessageAndKeepsTheOldList) {
  const std::string temp = "." + ListName() + ".tmp";
  const std::string list_path = "C:\\TEMP\\" + ListName();
  struct Case {
    RecordedCalls::Forced force;
    const char* message;
    std::string path;
    bool old_list_kept;
  };
  const Case cases[] = {
      {{"write", temp, ENOSPC, -1}, fault_text::kDiskFull, list_path, true},
      {{"write", temp, EDQUOT, 1}, fault_text::kDiskFull, list_path, true},
      {{"write", temp, EIO, 1}, fault_text::kDeviceIoError, list_path, true},
      {{"close", temp, EIO, 1}, fault_text::kDeviceIoError, list_path, true},
      {{"rename", temp, EIO, 1}, fault_text::kDeviceIoError, list_path, true},
      {{"open", temp, ENOSPC, 1}, fault_text::kDiskFull, list_path, true},
      // Refused when it is kept for the run and when it is opened.
      {{"open", ".CAT", EACCES, 2},
       fault_text::kPermissionDenied,
       "D:\\BBSVEND\\" + std::string(table_[1].DirCode) + ".CAT",
       true},
      {{"pread", ".CAT", EIO, 1},
       fault_text::kDeviceIoError,
       "D:\\BBSVEND\\" + std::string(table_[1].DirCode) + ".CAT",
       true},
      // The list is in place; the flush of its folder's file system fails.
      {{"syncfs", "TEMP", EIO, 1}, fault_text::kDeviceIoError, "C:\\TEMP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force.call + " " + std::to_string(c.force.error));
    temp_.WriteFile(ListFile(), "old list\r\n");
    calls_.forced = {c.force};
    calls_.log.clear();
    Status status = [&] {
      SystemCallsInPlace in_place(calls_);
      PosixFileSystem files(temp_.path());
      return WriteListsWith(files);
    }();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.fault().message(), c.message);
    EXPECT_EQ(status.fault().path, c.path);
    EXPECT_EQ(temp_.ReadFile(ListFile()) == "old list\r\n", c.old_list_kept);
    EXPECT_TRUE(NoTemporaryFileLeft("drives/C/TEMP"));
  }
}

// A save that fails in the current directory is tried in the output folder;
// here it fails in both, and the old settings stay whole.
TEST_F(FileCallsTest, AFailedFsyncOrRenameOfTheSettingsKeepsTheOldSettings) {
  const std::string temp = ".ZAMBBS.DAT.tmp";
  const RecordedCalls::Forced forces[] = {
      {"fsync", temp, EIO, -1},
      {"rename", temp, EIO, -1},
      {"write", temp, ENOSPC, -1},
  };
  for (const RecordedCalls::Forced& force : forces) {
    SCOPED_TRACE(force.call);
    temp_.WriteFile("ZAMBBS.DAT", "old settings\r\n");
    calls_.forced = {force};
    Status status = [&] {
      SystemCallsInPlace in_place(calls_);
      return SaveSettings(files_, settings_);
    }();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.fault().message(),
              force.error == ENOSPC ? fault_text::kDiskFull : fault_text::kDeviceIoError);
    EXPECT_EQ(status.fault().path, "C:\\TEMP\\ZAMBBS.DAT");
    EXPECT_EQ(temp_.ReadFile("ZAMBBS.DAT"), "old settings\r\n");
    EXPECT_FALSE(temp_.Exists("drives/C/TEMP/ZAMBBS.DAT"));
    EXPECT_TRUE(NoTemporaryFileLeft("."));
    EXPECT_TRUE(NoTemporaryFileLeft("drives/C/TEMP"));
  }
}

}  // namespace
}  // namespace zambbs::host
