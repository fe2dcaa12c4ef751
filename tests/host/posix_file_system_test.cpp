// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/place_description.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

// Folds success and fault into one string, so a table can expect "ok" beside the texts of faults.
template <typename T>
std::string MessageOf(const Result<T>& result) {
  return result.ok() ? "ok" : result.fault().message();
}

// Reads on from the current position until a read gives 0 bytes, the end. A failed read records a
// test failure and ends the loop too.
std::string ReadAll(InputFile& file) {
  std::string text;
  char buffer[7];
  while (true) {
    Result<size_t> got = file.Read(buffer, sizeof(buffer));
    EXPECT_TRUE(got.ok());
    if (!got.ok() || got.value() == 0) return text;
    text.append(buffer, got.value());
  }
}

// Takes the write bit from owner, group and others and leaves the other bits alone. The tests use
// it on files and on folders.
void MakeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

class FileSystemTest : public ::testing::Test {
 protected:
  // Drives C: and D: live in drives/C and drives/D under the temp folder. A letter without such a
  // folder, like Q:, gives a path fault.
  void SetUp() override {
    temp_.MakeDir("drives/C/TEMP");
    temp_.MakeDir("drives/D/BBSVEND");
  }

  // Opens, writes and closes, returning the first fault of the three. The status of Close counts
  // too, since small writes wait in a buffer and may fail only when it is flushed.
  Status WriteFile(std::string_view dos_path, std::string_view bytes,
                   WriteMode mode = WriteMode::kTruncate) {
    ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> file, files_.OpenWrite(dos_path, mode));
    TRY(file->Write(bytes));
    return file->Close();
  }

  // Must stay above files_: members are built in order of declaration and files_ takes its root
  // from temp_.path(). Destruction runs in reverse, so the folder outlives the file system object.
  TempDir temp_;
  PosixFileSystem files_{temp_.path()};
};

// The faults tell apart a missing last name, a missing folder or drive on the way, and a folder
// opened as a file. The last case finds GAMES.CAT under a lower-case name.
TEST_F(FileSystemTest, OpenReadFaults) {
  temp_.WriteFile("drives/D/BBSVEND/GAMES.CAT", "");
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\BBSVEND\\NOPE.CAT", "File not found"},
      {"D:\\NOPE\\GAMES.CAT", "Path not found"},
      {"Q:\\GAMES.CAT", "Path not found"},
      {"D:\\BBSVEND", "Path/File access error"},
      {"D:\\BBSVEND\\games.cat", "ok"},
  };
  for (const auto& [dos_path, message] : cases) {
    Result<std::unique_ptr<InputFile>> file = files_.OpenRead(dos_path);
    EXPECT_EQ(MessageOf(file), message) << dos_path;
    if (!file.ok()) {
      EXPECT_EQ(file.fault().path, dos_path);
    }
  }
}

TEST_F(FileSystemTest, BadNames) {
  // The length of 11 keeps the NUL inside the string; without it the constructor would stop there
  // and leave the valid name C:\TEMP\A.
  const std::string with_nul("C:\\TEMP\\A\0B", 11);
  // Common Linux file systems allow 255 bytes in one name, so 300 cannot fit.
  const std::string too_long = "C:\\TEMP\\" + std::string(300, 'N');
  for (const std::string& dos_path : {with_nul, too_long}) {
    Result<std::unique_ptr<OutputFile>> file = files_.OpenWrite(dos_path, WriteMode::kTruncate);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.fault().kind, FaultKind::kBadFileName);
    EXPECT_EQ(file.fault().path, dos_path);
    EXPECT_EQ(MessageOf(files_.OpenRead(dos_path)), "Bad file name");
    EXPECT_FALSE(files_.IsPlainFile(dos_path));
  }
}

TEST_F(FileSystemTest, ReadsSequentiallyAndAtOffsets) {
  std::string bytes;
  // Keeping the low eight bits gives a run that repeats only every 256 bytes, so a slightly wrong
  // offset shows. Byte 37, for example, is 259, stored as 3.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7));
  temp_.WriteFile("drives/D/BBSVEND/BIG.CAT", bytes);
  Result<std::unique_ptr<InputFile>> file = files_.OpenRead("D:\\BBSVEND\\BIG.CAT");
  ASSERT_TRUE(file.ok());
  InputFile& input = *file.value();
  EXPECT_EQ(input.Size(), bytes.size());
  // Records read out of order, across the read window and at the end.
  for (uint64_t offset : {550ull * 100, 0ull, 550ull * 119, 65530ull, 199990ull, 200000ull}) {
    char record[550];
    Result<size_t> got = input.ReadAt(offset, record, sizeof(record));
    ASSERT_TRUE(got.ok());
    // A read near the end is cut short, not refused: offset 199990 leaves 10 of the 550 bytes
    // asked for, and offset 200000 gives 0 bytes with an ok result.
    size_t expected = std::min<uint64_t>(550, bytes.size() - offset);
    ASSERT_EQ(got.value(), expected) << offset;
    EXPECT_EQ(std::string(record, got.value()), bytes.substr(offset, expected)) << offset;
  }
  // The whole file comes back from byte 0 after all the ReadAt calls, so these must leave the
  // position of sequential reads alone.
  EXPECT_EQ(ReadAll(input), bytes);
}

TEST_F(FileSystemTest, WritesCreateWithTheNameAsBuilt) {
  ASSERT_TRUE(WriteFile("c:\\temp\\Games.BBS", "abc").ok());
  EXPECT_EQ(temp_.ReadFile("drives/C/TEMP/Games.BBS"), "abc");
  // A second write with another case finds the same file.
  ASSERT_TRUE(WriteFile("C:\\TEMP\\GAMES.BBS", "xy").ok());
  EXPECT_EQ(temp_.ReadFile("drives/C/TEMP/Games.BBS"), "xy");
  EXPECT_FALSE(temp_.Exists("drives/C/TEMP/GAMES.BBS"));
  ASSERT_TRUE(WriteFile("C:\\TEMP\\GAMES.BBS", "z", WriteMode::kAppend).ok());
  EXPECT_EQ(temp_.ReadFile("drives/C/TEMP/Games.BBS"), "xyz");
}

TEST_F(FileSystemTest, WriteNeverCreatesFolders) {
  Status status = WriteFile("C:\\NEW\\LIST.BBS", "abc");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().kind, FaultKind::kPathNotFound);
  EXPECT_EQ(status.fault().path, "C:\\NEW\\LIST.BBS");
  EXPECT_FALSE(temp_.Exists("drives/C/NEW"));
}

TEST_F(FileSystemTest, WritingOverAFolderIsAnAccessError) {
  for (WriteMode mode : {WriteMode::kTruncate, WriteMode::kAppend, WriteMode::kReplace}) {
    Status status = WriteFile("C:\\TEMP", "abc", mode);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.fault().kind, FaultKind::kPathFileAccessError);
  }
}

// Mode bits alone decide, so that a run as root (as CI runs) treats a
// read-only settings file and a write-protected disc as any user would.
TEST_F(FileSystemTest, ReadOnlyFileIsRefusedUntouchedEvenForRoot) {
  temp_.WriteFile("ZAMBBS.DAT", "old settings");
  MakeReadOnly(temp_.path() / "ZAMBBS.DAT");
  // kReplace is the telling mode: a rename over the file needs write permission on the folder
  // alone, so the mode bits of the file must be checked on their own.
  for (WriteMode mode : {WriteMode::kTruncate, WriteMode::kAppend, WriteMode::kReplace}) {
    Status status = WriteFile("zambbs.dat", "new", mode);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.fault().kind, FaultKind::kPermissionDenied);
    EXPECT_EQ(status.fault().path, "zambbs.dat");
  }
  EXPECT_EQ(temp_.ReadFile("ZAMBBS.DAT"), "old settings");
  // Reading it is fine, and it still counts as a plain file.
  EXPECT_TRUE(files_.OpenRead("ZAMBBS.DAT").ok());
  EXPECT_TRUE(files_.IsPlainFile("ZAMBBS.DAT"));
}

TEST_F(FileSystemTest, ReadOnlyFolderRefusesNewFilesOnly) {
  temp_.WriteFile("drives/D/BBSVEND/OLD.CAT", "old");
  // On POSIX, the folder's write bit governs making and renaming entries, while the bytes of an
  // existing file depend on that file's own bits.
  MakeReadOnly(temp_.path() / "drives/D/BBSVEND");
  Status created = WriteFile("D:\\BBSVEND\\NEW.CAT", "x");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.fault().kind, FaultKind::kPermissionDenied);
  EXPECT_FALSE(temp_.Exists("drives/D/BBSVEND/NEW.CAT"));
  // A writable file in it may still be rewritten in place, not replaced.
  EXPECT_TRUE(WriteFile("D:\\BBSVEND\\OLD.CAT", "new").ok());
  // A replacement is written to a temp file and renamed over the old one at Close, and both steps
  // need a writable folder.
  EXPECT_FALSE(WriteFile("D:\\BBSVEND\\OLD.CAT", "newer", WriteMode::kReplace).ok());
  EXPECT_EQ(temp_.ReadFile("drives/D/BBSVEND/OLD.CAT"), "new");
}

TEST_F(FileSystemTest, OpenRecordsCreatesAMissingFileEmpty) {
  // Unlike OpenRead, OpenRecords makes a missing file and gives it back with size 0. It does not
  // make folders, so the last path still faults.
  Result<std::unique_ptr<InputFile>> file = files_.OpenRecords("D:\\BBSVEND\\GAMES.CAT");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value()->Size(), 0u);
  EXPECT_TRUE(temp_.Exists("drives/D/BBSVEND/GAMES.CAT"));
  EXPECT_EQ(MessageOf(files_.OpenRecords("D:\\NOPE\\GAMES.CAT")), "Path not found");
}

TEST_F(FileSystemTest, OpenRecordsOnAReadOnlyFolder) {
  temp_.WriteFile("drives/D/BBSVEND/UTILS.CAT", std::string(1100, 'r'));
  MakeReadOnly(temp_.path() / "drives/D/BBSVEND");
  // Nothing has to be created for an existing file, so the folder's bits do not matter; the
  // missing one below needs a new entry and is refused.
  Result<std::unique_ptr<InputFile>> existing = files_.OpenRecords("D:\\BBSVEND\\UTILS.CAT");
  ASSERT_TRUE(existing.ok());
  EXPECT_EQ(existing.value()->Size(), 1100u);
  Result<std::unique_ptr<InputFile>> missing = files_.OpenRecords("D:\\BBSVEND\\GAMES.CAT");
  EXPECT_EQ(MessageOf(missing), "Permission denied");
  EXPECT_FALSE(temp_.Exists("drives/D/BBSVEND/GAMES.CAT"));
}

TEST_F(FileSystemTest, IsPlainFileOnlyForRegularFiles) {
  temp_.WriteFile("ZAMBBS.DAT", "");
  temp_.MakeDir("drives/C/ZAMBBS.DAT");
  fs::create_symlink(temp_.path() / "ZAMBBS.DAT", temp_.path() / "LINK.DAT");
  EXPECT_TRUE(files_.IsPlainFile("ZAMBBS.DAT"));
  EXPECT_TRUE(files_.IsPlainFile("zambbs.dat"));
  EXPECT_TRUE(files_.IsPlainFile("LINK.DAT"));
  EXPECT_FALSE(files_.IsPlainFile("C:\\ZAMBBS.DAT"));
  EXPECT_FALSE(files_.IsPlainFile("MISSING.DAT"));
  EXPECT_FALSE(files_.IsPlainFile("NOPE\\ZAMBBS.DAT"));
}

TEST_F(FileSystemTest, ReplaceRenamesOverAtCloseOnly) {
  temp_.WriteFile("ZAMBBS.DAT", "old");
  // 0640 is unlike the mode a new file commonly gets, such as 0644, so the check after Close shows
  // that the old file's mode is carried over.
  fs::permissions(temp_.path() / "ZAMBBS.DAT", fs::perms(0640));
  Result<std::unique_ptr<OutputFile>> file = files_.OpenWrite("ZAMBBS.DAT", WriteMode::kReplace);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file.value()->Write("new").ok());
  // Until Close the new bytes are kept away from this name, so a reader still finds the whole old
  // file.
  EXPECT_EQ(temp_.ReadFile("ZAMBBS.DAT"), "old");
  ASSERT_TRUE(file.value()->Close().ok());
  EXPECT_EQ(temp_.ReadFile("ZAMBBS.DAT"), "new");
  EXPECT_EQ(fs::status(temp_.path() / "ZAMBBS.DAT").permissions(), fs::perms(0640));
  // Nothing is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp_.path())) ++entries;
  EXPECT_EQ(entries, 2);  // drives and ZAMBBS.DAT
}

TEST_F(FileSystemTest, ReplaceDroppedWithoutCloseKeepsTheOldFile) {
  temp_.WriteFile("ZAMBBS.DAT", "old");
  {
    // The inner block destroys the writer before the checks. Without a Close the rename never
    // happens, and the destructor has to clear away the temp file.
    Result<std::unique_ptr<OutputFile>> file = files_.OpenWrite("ZAMBBS.DAT", WriteMode::kReplace);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.value()->Write("new").ok());
  }
  EXPECT_EQ(temp_.ReadFile("ZAMBBS.DAT"), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp_.path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST_F(FileSystemTest, FlushAllAfterWritesAndWithNone) {
  EXPECT_TRUE(files_.FlushAll().ok());
  ASSERT_TRUE(WriteFile("C:\\TEMP\\A.BBS", "a").ok());
  ASSERT_TRUE(WriteFile("D:\\BBSVEND\\B.BBS", "b").ok());
  EXPECT_TRUE(files_.FlushAll().ok());
  EXPECT_TRUE(files_.FlushAll().ok());
}

}  // namespace
}  // namespace zambbs::host

namespace zambbs::host {
namespace {

// What a fault's second line says of a DOS path: where it is on the host,
// and for a place not found, which one is missing and what would make it.
TEST(DescribeOnHost, NamesTheHostPathAndWhatWouldMakeAMissingPlace) {
  TempDir temp;
  temp.MakeDir("drives/C/TEMP");
  // Lower case here, upper case in the paths below: the expected texts show the host's spelling
  // for names that exist and the caller's for those that do not.
  temp.MakeDir("drives/d/bbsvend");
  temp.WriteFile("drives/d/bbsvend/business.cat", "");
  temp.WriteFile("drives/d/FILE", "");
  temp.MakeDir("elsewhere/E");
  std::filesystem::create_symlink("nowhere", temp.path() / "drives/H");
  // This link points to itself, so following it never reaches a folder.
  std::filesystem::create_symlink("L", temp.path() / "drives/L");
  std::filesystem::create_symlink("/no/such/K", temp.path() / "K");
  const std::string root = temp.path().string();
  // These letters are placed explicitly rather than under drives: E at a folder, F at a path that
  // does not exist, K at a dangling link.
  PosixFileSystem files(
      temp.path(),
      {{'E', temp.path() / "elsewhere/E"}, {'F', "/no/such/F"}, {'K', temp.path() / "K"}});
  struct Case {
    std::string path;
    // New.BBS and Gone.CAT are both absent from D:\BBSVEND, but only the latter, marked true, is
    // described with "which does not exist".
    bool not_found;
    std::string expected;
  };
  const std::string make =
      ", which does not exist: make it a folder, a link to the disc or image, "
      "or give --drive ";
  const std::string broken =
      ", a link that leads nowhere: make it a folder, a link to the disc or image, "
      "or give --drive ";
  const Case cases[] = {
      // Names are matched as the program matches them, without regard to case.
      {"D:\\BBSVEND\\BUSINESS.CAT", false,
       "D:\\BBSVEND\\BUSINESS.CAT is " + root + "/drives/d/bbsvend/business.cat"},
      {"D:\\BBSVEND\\New.BBS", false,
       "D:\\BBSVEND\\New.BBS is " + root + "/drives/d/bbsvend/New.BBS"},
      {"D:\\BBSVEND\\Gone.CAT", true,
       "D:\\BBSVEND\\Gone.CAT is " + root + "/drives/d/bbsvend/Gone.CAT, which does not exist"},
      {"D:\\NOSUCH\\Gone.CAT", true,
       "D:\\NOSUCH is " + root + "/drives/d/NOSUCH, which does not exist"},
      {"D:\\FILE\\Gone.CAT", true, "D:\\FILE is " + root + "/drives/d/FILE, which is no folder"},
      {"G:\\BBSVEND\\Business.CAT", true, "drive G: is drives/G in " + root + make + "G=PATH"},
      {"F:\\X", true, "drive F: is /no/such/F" + make + "F=PATH"},
      // A drive's link that is there but leads nowhere is told as a link.
      {"H:\\X", true, "drive H: is drives/H in " + root + broken + "H=PATH"},
      {"L:\\X", true, "drive L: is drives/L in " + root + broken + "L=PATH"},
      {"K:\\X", true, "drive K: is " + root + "/K" + broken + "K=PATH"},
      {"E:\\X", true, "E:\\X is " + root + "/elsewhere/E/X, which does not exist"},
      // A missing folder that is the output folder is named as such.
      {"C:\\OUT\\Business.BBS", true,
       "the output folder C:\\OUT is " + root +
           "/drives/C/OUT, which does not exist: make it, or choose another on the options screen"},
      {"\\TMP\\X.BBS", true, "\\TMP is " + root + "/TMP, which does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DescribeOnHost(files, c.path, "C:\\OUT", c.not_found), c.expected);
  }
}

}  // namespace
}  // namespace zambbs::host
