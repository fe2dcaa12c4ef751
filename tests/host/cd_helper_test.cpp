// SPDX-License-Identifier: GPL-3.0-or-later
// The helper process that runs the disc libraries: it holds nothing of the
// program's, and when it dies the disc is a device fault, not a crash.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/disc/cd_drive.h"
#include "tests/fakes/temp_dir.h"
#include "tests/host/cd_images.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::ImageNames;
using zambbs::testing::TempDir;

// The children of this process now (the helpers it has started).
std::vector<pid_t> Children() {
  std::vector<pid_t> pids;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "children");
    pid_t pid = 0;
    while (in >> pid) pids.push_back(pid);
  }
  return pids;
}

std::set<std::string> OpenFiles(pid_t pid) {
  std::set<std::string> targets;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    targets.insert(fs::read_symlink(fd.path(), error).string());
  }
  return targets;
}

// A raw .bin without its cue sheet: every read goes through the helper.
class DiscHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string large(300 * 1024, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
    work_.WriteFile("src/LARGE.CAT", large);
    large_ = large;
    testing::MakeIsoImage(work_.path() / "src", work_.path() / "d.iso", ImageNames::kIso9660Level1);
    testing::MakeBinCue(work_.path() / "d.iso", work_.path() / "d.bin", work_.path() / "d.cue");
    fs::remove(work_.path() / "d.cue");
  }

  TempDir work_;
  std::string large_;
};

TEST_F(DiscHelper, HoldsOnlyItsSocketAndTheImage) {
  int program_pipe[2];
  ASSERT_EQ(pipe(program_pipe), 0);
  const std::vector<pid_t> before = Children();
  Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(work_.path() / "d.bin", "D:\\");
  ASSERT_TRUE(disc.ok());
  std::vector<pid_t> helpers;
  for (pid_t pid : Children()) {
    if (std::find(before.begin(), before.end(), pid) == before.end()) helpers.push_back(pid);
  }
  ASSERT_EQ(helpers.size(), 1u);
  const std::set<std::string> files = OpenFiles(helpers[0]);
  const std::string pipe_name =
      fs::read_symlink("/proc/self/fd/" + std::to_string(program_pipe[0]));
  EXPECT_EQ(files.count(pipe_name), 0u);
  EXPECT_EQ(files.count("/dev/null"), 1u);
  // /dev/null, the socket and the image.
  EXPECT_LE(files.size(), 3u);
  close(program_pipe[0]);
  close(program_pipe[1]);

  disc = Fault{};
  // The helper goes with its disc.
  EXPECT_EQ(Children(), before);
}

TEST_F(DiscHelper, ThatDiesMakesTheDiscADeviceFault) {
  const std::vector<pid_t> before = Children();
  Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(work_.path() / "d.bin", "D:\\");
  ASSERT_TRUE(disc.ok());
  Result<std::unique_ptr<InputFile>> file =
      disc.value()->OpenRead({"LARGE.CAT"}, "D:\\LARGE.CAT", CdDisc::WhenMissing::kNotFound);
  ASSERT_TRUE(file.ok());
  std::string start(1000, '\0');
  ASSERT_TRUE(file.value()->Read(start.data(), start.size()).ok());
  EXPECT_EQ(start, large_.substr(0, 1000));

  for (pid_t pid : Children()) {
    if (std::find(before.begin(), before.end(), pid) == before.end()) kill(pid, SIGKILL);
  }
  // Past the first window, so that the helper is asked again.
  std::string later(1000, '\0');
  Result<size_t> got = file.value()->ReadAt(290 * 1024, later.data(), later.size());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.fault().message(), "Device I/O error");
  EXPECT_EQ(got.fault().path, "D:\\LARGE.CAT");
  EXPECT_EQ(got.fault().host_file, (work_.path() / "d.bin").string());
  // And it stays one.
  got = file.value()->ReadAt(0, later.data(), later.size());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.fault().message(), "Device I/O error");
}

// The folder of names the libraries open a cue sheet by lives only while
// the helper opens it. One that a program killed on the way left behind is
// removed by the next program that opens a sheet: only a folder of this
// user whose program has gone, only the names it made there, and no link
// is followed. The names made for this sheet are gone once it is open.
TEST_F(DiscHelper, NamesLeftByAKilledProgramAreRemovedByTheNext) {
  testing::MakeBinCue(work_.path() / "d.iso", work_.path() / "d.bin", work_.path() / "d.cue");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(getppid());
  const fs::path temp = work_.path() / "tmp";
  auto make_names = [&](const std::string& folder) {
    fs::create_directories(temp / folder);
    fs::create_symlink("/proc/self/fd/4", temp / folder / "disc.cue");
    fs::create_symlink("/proc/self/fd/5", temp / folder / "disc.bin");
  };
  make_names("zambbs-cue-" + dead + "-aaaaaa");
  make_names("zambbs-cue-" + alive + "-bbbbbb");
  make_names("zambbs-cue-" + dead + "-cccccc");
  work_.WriteFile("tmp/zambbs-cue-" + dead + "-cccccc/notes.txt", "kept");
  make_names("elsewhere");
  fs::create_symlink("elsewhere", temp / ("zambbs-cue-" + dead + "-dddddd"));
  make_names("zambbs-cue-x");

  const char* before = getenv("TMPDIR");
  const std::string kept_tmpdir = before ? before : "";
  setenv("TMPDIR", temp.c_str(), 1);
  Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(work_.path() / "d.cue", "D:\\");
  if (before) {
    setenv("TMPDIR", kept_tmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_TRUE(disc.ok());

  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(temp)) {
    left.insert(entry.path().lexically_relative(temp).string());
  }
  const std::set<std::string> expected = {
      "zambbs-cue-" + alive + "-bbbbbb",
      "zambbs-cue-" + alive + "-bbbbbb/disc.cue",
      "zambbs-cue-" + alive + "-bbbbbb/disc.bin",
      "zambbs-cue-" + dead + "-cccccc",
      "zambbs-cue-" + dead + "-cccccc/notes.txt",
      "elsewhere",
      "elsewhere/disc.cue",
      "elsewhere/disc.bin",
      "zambbs-cue-" + dead + "-dddddd",
      "zambbs-cue-x",
      "zambbs-cue-x/disc.cue",
      "zambbs-cue-x/disc.bin",
  };
  EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace zambbs::host
