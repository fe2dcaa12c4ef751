// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/files/posix_files.h"
#include "host/posix_file_system.h"
#include "tests/fakes/child_process.h"
#include "tests/fakes/memory_files.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

constexpr size_t kBuffer = PosixOutputFile::kBufferSize;

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
  return bytes;
}

class OutputFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<OutputFile> Open(std::string_view dos_path,
                                   WriteMode mode = WriteMode::kTruncate) {
    Result<std::unique_ptr<OutputFile>> file = files_.OpenWrite(dos_path, mode);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.fault().message());
    return file.ok() ? std::move(file).value() : nullptr;
  }

  TempDir temp_;
  PosixFileSystem files_{temp_.path()};
};

TEST_F(OutputFileTest, WritesAreByteExactAroundTheBufferSize) {
  // Each case is a list of write sizes.
  const std::vector<std::vector<size_t>> cases = {
      {0},
      {1},
      {kBuffer - 1, 1},
      {kBuffer, 1},
      {kBuffer - 1, 2, kBuffer},
      {kBuffer + 1},
      {3, kBuffer - 3, kBuffer - 3, 3},
      {80, kBuffer * 2 + 5, 80},
      {1000, 1000, 1000},
  };
  int number = 0;
  for (const std::vector<size_t>& sizes : cases) {
    std::string name = "OUT" + std::to_string(number++) + ".BIN";
    std::unique_ptr<OutputFile> file = Open(name);
    ASSERT_NE(file, nullptr);
    std::string expected;
    int seed = 0;
    for (size_t size : sizes) {
      std::string bytes = Pattern(size, ++seed);
      ASSERT_TRUE(file->Write(bytes).ok());
      expected += bytes;
    }
    ASSERT_TRUE(file->Close().ok());
    EXPECT_EQ(temp_.ReadFile(name) == expected, true) << name;
    EXPECT_EQ(temp_.ReadFile(name).size(), expected.size()) << name;
  }
}

// Around the buffer's end the line, the CR and the LF may land on either side.
TEST_F(OutputFileTest, LinesAreByteExactAroundTheBufferSize) {
  const std::vector<std::vector<size_t>> cases = {
      {0},       {kBuffer - 2, 0},      {kBuffer - 3, 0},     {kBuffer - 1},
      {kBuffer}, {10, kBuffer - 13, 5}, {kBuffer + 7, 79, 0},
  };
  int number = 0;
  for (const std::vector<size_t>& sizes : cases) {
    std::string name = "LINES" + std::to_string(number++) + ".TXT";
    std::unique_ptr<OutputFile> file = Open(name);
    ASSERT_NE(file, nullptr);
    std::string expected;
    int seed = 0;
    for (size_t size : sizes) {
      std::string line = Pattern(size, ++seed);
      ASSERT_TRUE(file->WriteLine(line).ok());
      expected += line + "\r\n";
    }
    ASSERT_TRUE(file->Close().ok());
    EXPECT_TRUE(temp_.ReadFile(name) == expected) << name;
  }
}

TEST_F(OutputFileTest, CopyFromGivesTheSameBytesByEitherRoute) {
  std::string source = Pattern(kBuffer * 2 + 12345, 7);
  temp_.WriteFile("SOURCE.BBS", source);
  for (bool host_source : {true, false}) {
    for (WriteMode mode : {WriteMode::kTruncate, WriteMode::kAppend, WriteMode::kReplace}) {
      SCOPED_TRACE(std::to_string(host_source) + " " + std::to_string(static_cast<int>(mode)));
      temp_.WriteFile("ALL.BBS", "");
      std::unique_ptr<OutputFile> out = Open("ALL.BBS", mode);
      ASSERT_NE(out, nullptr);
      std::unique_ptr<InputFile> in;
      if (host_source) {
        Result<std::unique_ptr<InputFile>> opened = files_.OpenRead("SOURCE.BBS");
        ASSERT_TRUE(opened.ok());
        in = std::move(opened).value();
      } else {
        // An input file of another kind than the host's, so that the copy
        // has to go through the output buffer.
        in = std::make_unique<zambbs::testing::MemoryInputFile>(source);
      }
      // The copy starts at the source's current position, after what the
      // output already buffered.
      char head[100];
      ASSERT_TRUE(in->Read(head, sizeof(head)).ok());
      ASSERT_TRUE(out->Write("header\r\n").ok());
      ASSERT_TRUE(out->CopyFrom(*in).ok());
      ASSERT_TRUE(out->Write("trailer").ok());
      ASSERT_TRUE(out->CopyFrom(*in).ok());  // nothing left to copy
      ASSERT_TRUE(out->Close().ok());
      std::string expected = "header\r\n" + source.substr(100) + "trailer";
      EXPECT_TRUE(temp_.ReadFile("ALL.BBS") == expected);
    }
  }
}

// Long outputs, each handed to the disk piece by piece while it is written
// and closed, hold exactly what was written.
TEST_F(OutputFileTest, FilesWrittenPastSeveralMegabytesStayByteExact) {
  for (int k = 0; k < 3; ++k) {
    const std::string name = "PART" + std::to_string(k) + ".BBS";
    std::unique_ptr<OutputFile> file = Open(name);
    ASSERT_NE(file, nullptr);
    std::string bytes(size_t{4} * 1024 * 1024 + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + k) % 253);
    ASSERT_TRUE(file->Write(bytes).ok());
    ASSERT_TRUE(file->Close().ok());
    EXPECT_TRUE(temp_.ReadFile(name) == bytes) << k;
  }
  EXPECT_TRUE(files_.FlushAll().ok());
}

TEST_F(OutputFileTest, CloseTwiceAndWriteAfterClose) {
  std::unique_ptr<OutputFile> file = Open("A.BBS");
  ASSERT_TRUE(file->Write("a").ok());
  ASSERT_TRUE(file->Close().ok());
  EXPECT_TRUE(file->Close().ok());
  EXPECT_FALSE(file->Write("b").ok());
  EXPECT_EQ(temp_.ReadFile("A.BBS"), "a");
}

// What a child process reports back: the messages of the write and of the
// close, in one exit status.
enum ChildResult : int {
  kChildWriteOkCloseFull = 10,
  kChildWriteFull = 11,
  kChildOther = 12,
};

// Runs body in a child process whose files may not grow past limit bytes,
// so that writes fail with EFBIG as on a full disk. This works as root and
// on any file system.
int RunWithFileSizeLimit(rlim_t limit, int (*body)(PosixFileSystem&), const fs::path& dir) {
  return testing::RunForked(
             [body, &dir] {
               PosixFileSystem files(dir);
               return body(files);
             },
             {limit})
      .ExitCode();
}

int WriteSettingsPastTheLimit(PosixFileSystem& files) {
  Result<std::unique_ptr<OutputFile>> file = files.OpenWrite("ZAMBBS.DAT", WriteMode::kReplace);
  if (!file.ok()) return kChildOther;
  Status written = file.value()->Write(std::string(5000, 'n'));
  Status closed = file.value()->Close();
  if (!written.ok()) return kChildWriteFull;
  if (!closed.ok() && closed.fault().kind == FaultKind::kDiskFull &&
      closed.fault().path == "ZAMBBS.DAT") {
    return kChildWriteOkCloseFull;
  }
  return kChildOther;
}

TEST_F(OutputFileTest, ReplaceKeepsTheOldFileWhenTheDiskIsFull) {
  temp_.WriteFile("ZAMBBS.DAT", "old settings\r\n");
  // The 5000 bytes wait in the buffer; the flush at Close meets the limit.
  EXPECT_EQ(RunWithFileSizeLimit(1000, WriteSettingsPastTheLimit, temp_.path()),
            kChildWriteOkCloseFull);
  EXPECT_EQ(temp_.ReadFile("ZAMBBS.DAT"), "old settings\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp_.path())) ++entries;
  EXPECT_EQ(entries, 1) << "the temp file is removed";
}

int WriteDirectlyPastTheLimit(PosixFileSystem& files) {
  Result<std::unique_ptr<OutputFile>> file = files.OpenWrite("BIG.BBS", WriteMode::kTruncate);
  if (!file.ok()) return kChildOther;
  // Larger than the buffer: written at once, so the fault shows at once and
  // stays for every later call.
  Status first = file.value()->Write(std::string(PosixOutputFile::kBufferSize + 1, 'x'));
  Status second = file.value()->Write("y");
  Status closed = file.value()->Close();
  bool all_full =
      !first.ok() && !second.ok() && !closed.ok() && first.fault().kind == FaultKind::kDiskFull &&
      second.fault().kind == FaultKind::kDiskFull && closed.fault().kind == FaultKind::kDiskFull;
  return all_full ? kChildWriteFull : kChildOther;
}

TEST_F(OutputFileTest, FirstWriteFaultIsSticky) {
  EXPECT_EQ(RunWithFileSizeLimit(4096, WriteDirectlyPastTheLimit, temp_.path()), kChildWriteFull);
}

}  // namespace
}  // namespace zambbs::host
