#include "host/early_flush.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/posix_file_system.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Requests are asked for on descriptors their writers close at once, and on
// one that cannot be flushed at all; none of them may outlive the flusher or
// keep a descriptor, and more than the running limit must not block.
TEST(EarlyFlush, RequestsHoldTheirOwnDescriptorsAndGiveThemBack) {
  std::shared_ptr<EarlyFlush> flush = EarlyFlush::Open();
  if (flush == nullptr) GTEST_SKIP() << "no io_uring on this kernel";
  TempDir temp;
  const size_t before = OpenDescriptors();
  for (int k = 0; k < 3 * EarlyFlush::kMaxRunning; ++k) {
    const std::string path = (temp.path() / ("F" + std::to_string(k))).string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "data", 4), 4);
    flush->HandedToDisk(fd, EarlyFlush::kStep);
    close(fd);
  }
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  flush->HandedToDisk(pipe_ends[1], EarlyFlush::kStep);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_LE(OpenDescriptors(), before + EarlyFlush::kMaxRunning);
  flush.reset();
  EXPECT_EQ(OpenDescriptors(), before - 1);  // the ring's own descriptor is gone too
}

// Long outputs ask for flushes while they are written and closed; what they
// hold afterwards is exactly what was written.
TEST(EarlyFlush, FilesWrittenPastSeveralStepsStayByteExact) {
  TempDir temp;
  PosixFileSystem files(temp.path());
  for (int k = 0; k < 3; ++k) {
    Result<std::unique_ptr<OutputFile>> file =
        files.OpenWrite("PART" + std::to_string(k) + ".BBS", WriteMode::kTruncate);
    ASSERT_TRUE(file.ok());
    std::string bytes(static_cast<size_t>(EarlyFlush::kStep) + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + k) % 253);
    ASSERT_TRUE(file.value()->Write(bytes).ok());
    ASSERT_TRUE(file.value()->Close().ok());
    EXPECT_TRUE(temp.ReadFile("PART" + std::to_string(k) + ".BBS") == bytes) << k;
  }
  EXPECT_TRUE(files.FlushAll().ok());
}

}  // namespace
}  // namespace zambbs::host
