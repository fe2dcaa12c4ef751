// SPDX-License-Identifier: GPL-3.0-or-later
// PosixFileSystem on drives that are CD images: what each way of opening
// gives on the disc, beside a folder drive that is unaffected.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/posix_file_system.h"
#include "tests/fakes/temp_dir.h"
#include "tests/host/cd_images.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::ImageNames;
using zambbs::testing::TempDir;

// A run folder with D: an image of BBSVEND/Business.CAT and README.TXT
// (through two symlinks) and C: a folder.
class DiscDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.WriteFile("src/BBSVEND/Business.CAT", "records");
    work_.WriteFile("src/README.TXT", "read me");
    testing::MakeIsoImage(work_.path() / "src", work_.path() / "images/zam.iso",
                          ImageNames::kIso9660Level1);
    image_ = work_.ReadFile("images/zam.iso");
    fs::create_symlink("images/zam.iso", work_.path() / "cdrom");
    work_.MakeDir("drives/C/TEMP");
    fs::create_symlink("../cdrom", work_.path() / "drives/D");
  }

  std::string ReadAll(InputFile& file) {
    std::string bytes(file.Size(), '\0');
    Result<size_t> got = file.ReadAt(0, bytes.data(), bytes.size());
    EXPECT_TRUE(got.ok());
    return got.ok() ? bytes.substr(0, got.value()) : "";
  }

  TempDir work_;
  std::string image_;
};

TEST_F(DiscDrive, FilesAreReadAndFaultsAreAsOnAFolder) {
  PosixFileSystem files(work_.path());
  for (const char* path : {"D:\\BBSVEND\\Business.CAT", "d:/bbsvend/BUSINESS.CAT",
                           "D:\\..\\BBSVEND\\.\\business.cat"}) {
    for (bool records : {false, true}) {
      Result<std::unique_ptr<InputFile>> file =
          records ? files.OpenRecords(path) : files.OpenRead(path);
      ASSERT_TRUE(file.ok()) << path << ": " << file.fault().message();
      EXPECT_EQ(ReadAll(*file.value()), "records") << path;
    }
    EXPECT_TRUE(files.IsPlainFile(path)) << path;
  }

  struct Case {
    const char* path;
    const char* read;     // OpenRead
    const char* records;  // OpenRecords: a missing file cannot be created
    const char* write;    // OpenWrite: nothing is written on the disc
  };
  const Case cases[] = {
      {"D:\\BBSVEND\\NONE.CAT", "File not found", "Permission denied", "Permission denied"},
      {"D:\\NOPE\\A.CAT", "Path not found", "Path not found", "Path not found"},
      {"D:\\README.TXT\\A.CAT", "Path not found", "Path not found", "Path not found"},
      {"D:\\BBSVEND", "Path/File access error", "Path/File access error", "Path/File access error"},
      {"D:", "Path/File access error", "Path/File access error", "Path/File access error"},
      {"D:\\README.TXT", nullptr, nullptr, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.read) {
      Result<std::unique_ptr<InputFile>> read = files.OpenRead(c.path);
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.fault().message(), c.read);
      EXPECT_EQ(read.fault().path, c.path);
      Result<std::unique_ptr<InputFile>> records = files.OpenRecords(c.path);
      ASSERT_FALSE(records.ok());
      EXPECT_EQ(records.fault().message(), c.records);
      EXPECT_FALSE(files.IsPlainFile(c.path));
    }
    for (WriteMode mode : {WriteMode::kTruncate, WriteMode::kAppend, WriteMode::kReplace}) {
      Result<std::unique_ptr<OutputFile>> write = files.OpenWrite(c.path, mode);
      ASSERT_FALSE(write.ok());
      EXPECT_EQ(write.fault().message(), c.write);
      EXPECT_EQ(write.fault().path, c.path);
    }
  }
  EXPECT_TRUE(work_.ReadFile("images/zam.iso") == image_);
  EXPECT_EQ(fs::directory_iterator(work_.path() / "images")->path().filename(), "zam.iso");

  // The folder drive beside it is written as ever.
  Result<std::unique_ptr<OutputFile>> list =
      files.OpenWrite("C:\\TEMP\\A.BBS", WriteMode::kTruncate);
  ASSERT_TRUE(list.ok());
  ASSERT_TRUE(list.value()->Write("list").ok());
  ASSERT_TRUE(list.value()->Close().ok());
  EXPECT_EQ(work_.ReadFile("drives/C/TEMP/A.BBS"), "list");
}

TEST_F(DiscDrive, DriveThatIsNoDiscIsADeviceFaultOnEveryOpen) {
  work_.WriteFile("images/zam.iso", std::string(100 * 1024, 'x'));
  PosixFileSystem files(work_.path());
  const std::string image = fs::canonical(work_.path() / "images/zam.iso").string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    Result<std::unique_ptr<InputFile>> read = files.OpenRead("D:\\BBSVEND\\A.CAT");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.fault().message(), "Device I/O error");
    EXPECT_EQ(read.fault().path, "D:\\BBSVEND\\A.CAT");
    EXPECT_EQ(read.fault().host_file, image);
    Result<std::unique_ptr<OutputFile>> write = files.OpenWrite("D:\\A", WriteMode::kTruncate);
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.fault().message(), "Device I/O error");
    EXPECT_FALSE(files.IsPlainFile("D:\\BBSVEND\\A.CAT"));
  }
}

// A character device is neither a folder nor a disc.
TEST_F(DiscDrive, ImageItselfAsTheDriveADanglingLinkAndADevice) {
  fs::remove(work_.path() / "drives/D");
  fs::rename(work_.path() / "images/zam.iso", work_.path() / "drives/d");
  fs::create_symlink("../gone.iso", work_.path() / "drives/E");
  fs::create_symlink("/dev/null", work_.path() / "drives/F");
  PosixFileSystem files(work_.path());
  Result<std::unique_ptr<InputFile>> read = files.OpenRead("D:\\README.TXT");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(ReadAll(*read.value()), "read me");

  Result<std::unique_ptr<InputFile>> gone = files.OpenRead("E:\\README.TXT");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.fault().message(), "Path not found");
  Result<std::unique_ptr<InputFile>> device = files.OpenRead("F:\\README.TXT");
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(device.fault().message(), "Path not found");
}

// A drive given on the command line may be an image too.
TEST_F(DiscDrive, DriveGivenAsAnImage) {
  fs::remove(work_.path() / "drives/D");
  PosixFileSystem files(work_.path(), DriveOverrides{{'E', work_.path() / "cdrom"}});
  Result<std::unique_ptr<InputFile>> read = files.OpenRead("e:\\bbsvend\\business.cat");
  ASSERT_TRUE(read.ok()) << read.fault().message();
  EXPECT_EQ(ReadAll(*read.value()), "records");
  Result<std::unique_ptr<InputFile>> missing = files.OpenRecords("E:\\BBSVEND\\NONE.CAT");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.fault().message(), "Permission denied");
}

}  // namespace
}  // namespace zambbs::host
