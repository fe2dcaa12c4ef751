// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/early_flush.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#if !defined(ZAMBBS_NO_IO_URING)
#include <linux/io_uring.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/files/posix_files.h"
#include "host/posix_file_system.h"
#include "tests/fakes/child_process.h"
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

// Whether requests must reach the kernel here: the build has the ring and
// the kernel offers one. Asked of the kernel directly, so that an early flush
// that never opens its ring cannot pass as a kernel without one.
bool RingExpected() {
#if defined(ZAMBBS_NO_IO_URING)
  return false;
#else
  io_uring_params params{};
  const int ring = static_cast<int>(syscall(SYS_io_uring_setup, 1, &params));
  if (ring < 0) return false;
  close(ring);
  return true;
#endif
}

int OpenWritten(const fs::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0 && write(fd, "data", 4) != 4) {
    close(fd);
    return -1;
  }
  return fd;
}

// Requests are asked for on descriptors their writers close at once, and on
// one that cannot be flushed at all; none of them may outlive the flusher or
// keep a descriptor, and more than the running limit must not block.
TEST(EarlyFlush, RequestsHoldTheirOwnDescriptorsAndGiveThemBack) {
  if (!RingExpected()) GTEST_SKIP() << "no io_uring in this build or on this kernel";
  TempDir temp;
  const size_t before = OpenDescriptors();
  auto flush = std::make_unique<EarlyFlush>();
  for (int k = 0; k < 3 * EarlyFlush::kMaxRunning; ++k) {
    const int fd = OpenWritten(temp.path() / ("F" + std::to_string(k)));
    ASSERT_GE(fd, 0);
    flush->HandedToDisk(fd, EarlyFlush::kStep);
    close(fd);
  }
  // The first requests always find a free slot.
  EXPECT_GE(flush->submitted(), EarlyFlush::kMaxRunning);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  flush->HandedToDisk(pipe_ends[1], EarlyFlush::kStep);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_LE(OpenDescriptors(), before + 1 + EarlyFlush::kMaxRunning);  // the ring and the requests
  flush.reset();
  EXPECT_EQ(OpenDescriptors(), before);  // the ring's own descriptor is gone too
}

// A request is asked for once kStep bytes have been handed to the disk since
// the last one, whichever files they came from.
TEST(EarlyFlush, OneRequestPerStepHandedToTheDisk) {
  if (!RingExpected()) GTEST_SKIP() << "no io_uring in this build or on this kernel";
  TempDir temp;
  EarlyFlush flush;
  const int fd = OpenWritten(temp.path() / "F");
  ASSERT_GE(fd, 0);
  flush.HandedToDisk(fd, EarlyFlush::kStep - 1);
  EXPECT_EQ(flush.submitted(), 0);
  flush.HandedToDisk(fd, 1);
  EXPECT_EQ(flush.submitted(), 1);
  flush.HandedToDisk(fd, EarlyFlush::kStep / 2);
  flush.HandedToDisk(fd, EarlyFlush::kStep / 2);
  EXPECT_EQ(flush.submitted(), 2);
  close(fd);
}

#if defined(ZAMBBS_NO_IO_URING)
// Built without the ring, the early flush asks for nothing and holds nothing.
TEST(EarlyFlush, WithoutTheRingNothingIsAsked) {
  TempDir temp;
  const size_t before = OpenDescriptors();
  EarlyFlush flush;
  const int fd = OpenWritten(temp.path() / "F");
  ASSERT_GE(fd, 0);
  for (int k = 0; k < 3; ++k) flush.HandedToDisk(fd, EarlyFlush::kStep);
  close(fd);
  EXPECT_EQ(flush.submitted(), 0);
  EXPECT_EQ(OpenDescriptors(), before);
}
#endif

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

// The output files tell the early flush what they hand to the disk: one
// large write a file, each past a step, asks for one flush a file.
TEST(EarlyFlush, OutputFilesAskForAFlushEachStep) {
  if (!RingExpected()) GTEST_SKIP() << "no io_uring in this build or on this kernel";
  TempDir temp;
  auto flush = std::make_shared<EarlyFlush>();
  for (int k = 0; k < 3; ++k) {
    const fs::path path = temp.path() / ("PART" + std::to_string(k));
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    PosixOutputFile file(fd, "PART", std::nullopt, std::nullopt, flush);
    ASSERT_TRUE(file.Write(std::string(static_cast<size_t>(EarlyFlush::kStep) + 12345, 'x')).ok());
    ASSERT_TRUE(file.Close().ok());
  }
  EXPECT_EQ(flush->submitted(), 3);
}

// The exit status of body run in a child; -1 when it did not exit by itself
// within the time.
int ExitOfChild(const std::function<int()>& body, std::chrono::seconds timeout) {
  return zambbs::testing::RunForked(body, {}, timeout).ExitCode();
}

// A process that forks after its first request never shares the ring with
// its child: the child's requests and waits are on a ring of its own, so
// neither takes in the other's completions and both can wait for their own.
TEST(EarlyFlush, AForkedChildFlushesOnARingOfItsOwn) {
  if (!RingExpected()) GTEST_SKIP() << "no io_uring in this build or on this kernel";
  TempDir temp;
  const int exit_code = ExitOfChild(
      [&temp] {
        const int fd = OpenWritten(temp.path() / "PARENT");
        const size_t before = OpenDescriptors();
        std::optional<EarlyFlush> flush(std::in_place);
        flush->HandedToDisk(fd, EarlyFlush::kStep);
        if (flush->submitted() != 1) return 10;
        const int child = ExitOfChild(
            [&] {
              const int own_fd = OpenWritten(temp.path() / "CHILD");
              flush->HandedToDisk(own_fd, EarlyFlush::kStep);
              if (flush->submitted() != 1) return 20;
              flush.reset();
              return 0;
            },
            std::chrono::seconds(10));
        if (child != 0) return child == -1 ? 21 : child;
        flush.reset();  // waits for the parent's own request only
        return OpenDescriptors() == before ? 0 : 11;
      },
      std::chrono::seconds(15));
  EXPECT_EQ(exit_code, 0) << "-1: a wait hung; 1x: the parent; 2x: the child";
}

}  // namespace
}  // namespace zambbs::host
