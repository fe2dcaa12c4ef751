// SPDX-License-Identifier: GPL-3.0-or-later
// PosixFileSystem on drives that are CD images: what each way of opening
// gives on the disc, beside a folder drive that is unaffected.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    // Kept to show later that no attempt to write changed a byte of the image.
    image_ = work_.ReadFile("images/zam.iso");
    fs::create_symlink("images/zam.iso", work_.path() / "cdrom");
    // This also creates drives, which must exist before the link D can be put in it.
    work_.MakeDir("drives/C/TEMP");
    // A relative link target is resolved from the folder that holds the link: drives/D leads up to
    // cdrom, and cdrom leads down to images/zam.iso.
    fs::create_symlink("../cdrom", work_.path() / "drives/D");
  }

  std::string ReadAll(InputFile& file) {
    // The buffer takes its length from Size() and is then cut to the count returned, so a short
    // read shows as missing text and not as trailing zeros.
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

// The first fault of a disc is kept for the run: a later open gives it at
// once, even when the image has been mended since (it is not opened
// again, no helper is started again).
TEST_F(DiscDrive, DriveThatIsNoDiscKeepsItsFaultForTheRun) {
  work_.WriteFile("images/zam.iso", std::string(100 * 1024, 'x'));
  PosixFileSystem files(work_.path());
  const std::string image = fs::canonical(work_.path() / "images/zam.iso").string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) work_.WriteFile("images/zam.iso", image_);
    Result<std::unique_ptr<InputFile>> read = files.OpenRead("D:\\BBSVEND\\A.CAT");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.fault().message(), "Device I/O error");
    EXPECT_EQ(read.fault().path, "D:\\BBSVEND\\A.CAT");
    EXPECT_EQ(read.fault().host_file, image);
    EXPECT_EQ(read.fault().detail, FaultDetail::kNotADisc);
    Result<std::unique_ptr<OutputFile>> write = files.OpenWrite("D:\\A", WriteMode::kTruncate);
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.fault().message(), "Device I/O error");
    EXPECT_EQ(write.fault().path, "D:\\A");
    EXPECT_FALSE(files.IsPlainFile("D:\\BBSVEND\\Business.CAT"));
  }
}

// Reverses the order of the records (after "." and "..") of the root
// folders of the image (the ISO 9660 one and the Joliet one), whose records
// fit in their first sector: a disc whose folder lists its names in the
// reverse of their byte order, as nothing on a disc forbids.
void ReverseRootRecords(const fs::path& image) {
  std::fstream disc(image, std::ios::in | std::ios::out | std::ios::binary);
  auto read = [&disc](uint64_t at, size_t size) {
    std::string bytes(size, '\0');
    disc.seekg(static_cast<std::streamoff>(at));
    disc.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
  };
  constexpr uint64_t kSector = 2048;
  for (uint64_t descriptor : {16, 17}) {
    const std::string volume = read(descriptor * kSector, kSector);
    if (volume.substr(1, 5) != "CD001" || (volume[0] != 1 && volume[0] != 2)) continue;
    uint32_t extent = 0;
    std::memcpy(&extent, volume.data() + 156 + 2, 4);
    std::string sector = read(uint64_t{extent} * kSector, kSector);
    std::vector<std::string> records;
    size_t at = 0;
    while (at < kSector && sector[at] != 0) {
      const size_t length = static_cast<uint8_t>(sector[at]);
      records.push_back(sector.substr(at, length));
      at += length;
    }
    ASSERT_GT(records.size(), 3u);
    std::reverse(records.begin() + 2, records.end());
    std::string reversed;
    for (const std::string& record : records) reversed += record;
    sector.replace(0, reversed.size(), reversed);
    disc.seekp(static_cast<std::streamoff>(uint64_t{extent} * kSector));
    disc.write(sector.data(), static_cast<std::streamsize>(sector.size()));
  }
  ASSERT_TRUE(disc.good());
}

// Names that differ only by case, on a disc as in a folder: the exact
// name, else the least of them in byte order, whatever order the folder
// lists them in (the discs list them in the reverse of byte order).
TEST_F(DiscDrive, NamesThatDifferOnlyByCaseChooseTheExactThenTheLeast) {
  const char* const names[] = {"b.cat", "B.cat", "B.CAT", "b.CAt", "Zz.TXT", "zZ.txt"};
  for (const char* name : names) work_.WriteFile(std::string("case/") + name, name);
  for (ImageNames kind : {ImageNames::kJoliet, ImageNames::kRockRidge}) {
    const std::string image = kind == ImageNames::kJoliet ? "joliet.iso" : "rockridge.iso";
    testing::MakeIsoImage(work_.path() / "case", work_.path() / "images" / image, kind);
    ReverseRootRecords(work_.path() / "images" / image);
  }
  fs::create_symlink("../images/joliet.iso", work_.path() / "drives/J");
  fs::create_symlink("../images/rockridge.iso", work_.path() / "drives/R");
  fs::create_symlink("../case", work_.path() / "drives/F");
  PosixFileSystem files(work_.path());
  struct Case {
    const char* asked;
    const char* chosen;
  };
  const Case cases[] = {
      {"b.cat", "b.cat"},   {"B.cat", "B.cat"},   {"B.CAT", "B.CAT"},   {"b.CAt", "b.CAt"},
      {"b.Cat", "B.CAT"},   {"B.CAt", "B.CAT"},   {"zz.txt", "Zz.TXT"}, {"ZZ.TXT", "Zz.TXT"},
      {"zZ.txt", "zZ.txt"}, {"Zz.TXT", "Zz.TXT"},
  };
  for (const char* drive : {"F:", "J:", "R:"}) {
    for (const Case& c : cases) {
      const std::string path = std::string(drive) + "\\" + c.asked;
      Result<std::unique_ptr<InputFile>> file = files.OpenRead(path);
      ASSERT_TRUE(file.ok()) << path << ": " << file.fault().message();
      EXPECT_EQ(ReadAll(*file.value()), c.chosen) << path;
    }
  }
}

// The image, a cue sheet and the data files it reads are inputs of the
// run: a list linked to one of them is refused and the file is unchanged.
TEST_F(DiscDrive, AListLinkedToTheBinOfACueDriveIsRefused) {
  testing::MakeBinCue(work_.path() / "images/zam.iso", work_.path() / "images/zam.bin",
                      work_.path() / "images/zam.cue");
  fs::remove(work_.path() / "drives/D");
  fs::create_symlink("../images/zam.cue", work_.path() / "drives/D");
  const std::string bin = work_.ReadFile("images/zam.bin");
  const std::string cue = work_.ReadFile("images/zam.cue");
  fs::create_symlink("../../images/zam.bin", work_.path() / "drives/C/TEMP/A.BBS");
  fs::create_hard_link(work_.path() / "images/zam.bin", work_.path() / "drives/C/TEMP/B.BBS");
  fs::create_symlink("../../images/zam.cue", work_.path() / "drives/C/TEMP/C.BBS");
  PosixFileSystem files(work_.path());
  Result<std::unique_ptr<InputFile>> read = files.OpenRead("D:\\README.TXT");
  ASSERT_TRUE(read.ok()) << read.fault().message();
  EXPECT_EQ(ReadAll(*read.value()), "read me");
  for (const char* list : {"C:\\TEMP\\A.BBS", "C:\\TEMP\\B.BBS", "C:\\TEMP\\C.BBS"}) {
    Result<std::unique_ptr<OutputFile>> write = files.OpenWrite(list, WriteMode::kTruncate);
    ASSERT_FALSE(write.ok()) << list;
    EXPECT_EQ(write.fault().message(), "Path/File access error") << list;
  }
  EXPECT_TRUE(work_.ReadFile("images/zam.bin") == bin);
  EXPECT_EQ(work_.ReadFile("images/zam.cue"), cue);
}

// A character device or a socket is no folder and no disc: a drive that
// cannot be read, which says it is no disc.
TEST_F(DiscDrive, ImageItselfAsTheDriveADanglingLinkAndADevice) {
  fs::remove(work_.path() / "drives/D");
  fs::rename(work_.path() / "images/zam.iso", work_.path() / "drives/d");
  fs::create_symlink("../gone.iso", work_.path() / "drives/E");
  fs::create_symlink("/dev/null", work_.path() / "drives/F");
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (work_.path() / "drives/G").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  PosixFileSystem files(work_.path());
  Result<std::unique_ptr<InputFile>> read = files.OpenRead("D:\\README.TXT");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(ReadAll(*read.value()), "read me");

  Result<std::unique_ptr<InputFile>> gone = files.OpenRead("E:\\README.TXT");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.fault().message(), "Path not found");
  Result<std::unique_ptr<InputFile>> device = files.OpenRead("F:\\README.TXT");
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(device.fault().message(), "Device I/O error");
  EXPECT_EQ(device.fault().host_file, "/dev/null");
  EXPECT_EQ(device.fault().detail, FaultDetail::kNotADisc);
  Result<std::unique_ptr<InputFile>> sock = files.OpenRead("G:\\README.TXT");
  close(listening);
  ASSERT_FALSE(sock.ok());
  EXPECT_EQ(sock.fault().message(), "Device I/O error");
  EXPECT_EQ(sock.fault().host_file, fs::canonical(socket_path).string());
  EXPECT_EQ(sock.fault().detail, FaultDetail::kNotADisc);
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
