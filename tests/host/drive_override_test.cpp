// SPDX-License-Identifier: GPL-3.0-or-later
// Drives given their own host path (the command line's --drive): they stand
// in for drives/X, for reading and writing, in either letter case, and keep
// the rules of every drive.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/posix_file_system.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

using zambbs::testing::TempDir;

template <typename T>
std::string MessageOf(const Result<T>& result) {
  return result.ok() ? "ok" : result.fault().message();
}

TEST(DriveOverrides, AGivenPathStandsForItsDriveAndOnlyForIt) {
  TempDir run;
  TempDir elsewhere;
  run.WriteFile("drives/D/BBSVEND/Business.CAT", "from drives/D");
  run.WriteFile("drives/E/NOTE.TXT", "from drives/E");
  elsewhere.WriteFile("cd/bbsvend/business.cat", "from the given path");
  elsewhere.WriteFile("a file", "");
  PosixFileSystem files(run.path(), {{'D', elsewhere.path() / "cd"},
                                     {'F', elsewhere.path() / "missing"},
                                     {'G', elsewhere.path() / "a file"}});

  struct Case {
    const char* path;
    const char* result;  // the file's bytes, or the fault's message
  };
  const Case cases[] = {
      {"D:\\BBSVEND\\Business.CAT", "from the given path"},
      {"d:\\bbsvend\\BUSINESS.cat", "from the given path"},
      // ".." stops at the root of the given drive, as at any drive's.
      {"D:\\..\\..\\BBSVEND\\Business.CAT", "from the given path"},
      // Drives not given stay where they were.
      {"E:\\NOTE.TXT", "from drives/E"},
      {"F:\\NOTE.TXT", "Path not found"},
      // A regular file is read as a CD image, and an empty one is no disc.
      {"G:\\NOTE.TXT", "Device I/O error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Result<std::unique_ptr<InputFile>> file = files.OpenRead(c.path);
    if (!file.ok()) {
      EXPECT_EQ(MessageOf(file), c.result);
      continue;
    }
    std::string bytes(file.value()->Size(), '\0');
    ASSERT_TRUE(file.value()->ReadAt(0, bytes.data(), bytes.size()).ok());
    EXPECT_EQ(bytes, c.result);
  }
}

TEST(DriveOverrides, ListsAreWrittenIntoTheGivenPath) {
  TempDir run;
  TempDir out;
  out.MakeDir("TEMP");
  PosixFileSystem files(run.path(), {{'C', out.path()}});
  Result<std::unique_ptr<OutputFile>> list =
      files.OpenWrite("c:\\temp\\Business.BBS", WriteMode::kTruncate);
  ASSERT_TRUE(list.ok()) << MessageOf(list);
  ASSERT_TRUE(list.value()->WriteLine("QBBLZM35.ZIP").ok());
  ASSERT_TRUE(list.value()->Close().ok());
  EXPECT_EQ(out.ReadFile("TEMP/Business.BBS"), "QBBLZM35.ZIP\r\n");
  EXPECT_FALSE(run.Exists("drives"));
}

}  // namespace
}  // namespace zambbs::host
