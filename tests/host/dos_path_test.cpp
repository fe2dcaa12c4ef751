#include "host/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/posix_file_system.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

struct ParseCase {
  std::string path;
  PathBase base;
  char drive;
  int ups;
  std::vector<std::string> components;
};

TEST(ParseDosPath, SplitsDriveBaseAndComponents) {
  const ParseCase cases[] = {
      {"D:\\BBSVEND\\Business.CAT", PathBase::kDrive, 'D', 0, {"BBSVEND", "Business.CAT"}},
      {"c:/temp/x", PathBase::kDrive, 'c', 0, {"temp", "x"}},
      {"D:", PathBase::kDrive, 'D', 0, {}},
      {"D:FILE", PathBase::kDrive, 'D', 0, {"FILE"}},
      {"ZAMBBS.DAT", PathBase::kCurrentDir, 0, 0, {"ZAMBBS.DAT"}},
      {"\\etc\\passwd", PathBase::kHostRoot, 0, 0, {"etc", "passwd"}},
      {"/tmp", PathBase::kHostRoot, 0, 0, {"tmp"}},
      {"C:\\TEMP\\\\ZAMBBS.DAT", PathBase::kDrive, 'C', 0, {"TEMP", "ZAMBBS.DAT"}},
      {"C:\\TEMP\\", PathBase::kDrive, 'C', 0, {"TEMP"}},
      {"C:\\.\\TEMP\\.\\A", PathBase::kDrive, 'C', 0, {"TEMP", "A"}},
      {"C:\\..\\..\\TEMP", PathBase::kDrive, 'C', 0, {"TEMP"}},
      {"C:\\A\\B\\..\\C", PathBase::kDrive, 'C', 0, {"A", "C"}},
      {"\\..\\tmp", PathBase::kHostRoot, 0, 0, {"tmp"}},
      {"..\\..\\X", PathBase::kCurrentDir, 0, 2, {"X"}},
      {"A\\..\\..\\X", PathBase::kCurrentDir, 0, 1, {"X"}},
      {"", PathBase::kCurrentDir, 0, 0, {}},
      {"1:\\X", PathBase::kCurrentDir, 0, 0, {"1:", "X"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.path);
    Result<DosPath> parsed = ParseDosPath(c.path);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().base, c.base);
    EXPECT_EQ(parsed.value().drive, c.drive);
    EXPECT_EQ(parsed.value().ups, c.ups);
    EXPECT_EQ(parsed.value().components, c.components);
  }
}

TEST(ParseDosPath, NulByteIsBadFileName) {
  Result<DosPath> parsed = ParseDosPath(std::string("C:\\A\0B", 6));
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.fault().message, fault_text::kBadFileName);
}

// A folder tree with drive C as an upper-case folder, drive d as a
// lower-case folder and drive E as a symlink to a folder elsewhere.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.MakeDir("drives/C/TEMP");
    temp_.MakeDir("drives/d/bbsvend");
    temp_.WriteFile("drives/d/bbsvend/business.cat", "x");
    temp_.MakeDir("elsewhere/Disc");
    fs::create_directory_symlink(temp_.path() / "elsewhere", temp_.path() / "drives/E");
  }

  // The host path below the temp folder, or the fault's message.
  std::string Resolved(std::string_view dos_path) {
    Result<fs::path> resolved = files_.Resolve(dos_path);
    if (!resolved.ok()) return "fault " + resolved.fault().message;
    return resolved.value().lexically_relative(temp_.path()).string();
  }

  TempDir temp_;
  PosixFileSystem files_{temp_.path()};
};

TEST_F(ResolveTest, MapsDrivesAndMatchesNamesWithoutCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\TEMP\\LIST.BBS", "drives/C/TEMP/LIST.BBS"},
      {"c:\\temp\\List.bbs", "drives/C/TEMP/List.bbs"},
      {"D:\\BBSVEND\\Business.CAT", "drives/d/bbsvend/business.cat"},
      {"d:/BbsVend/BUSINESS.CAT", "drives/d/bbsvend/business.cat"},
      {"E:\\DISC", "drives/E/Disc"},
      {"C:", "drives/C"},
      {"C:\\", "drives/C"},
      {"C:\\..\\..\\TEMP\\A", "drives/C/TEMP/A"},
      {"C:\\\\TEMP\\\\A", "drives/C/TEMP/A"},
      {"C:\\.\\TEMP\\.\\A", "drives/C/TEMP/A"},
      {"ZAMBBS.DAT", "ZAMBBS.DAT"},
      {"DRIVES\\C\\temp", "drives/C/TEMP"},
  };
  for (const auto& [dos_path, expected] : cases) {
    EXPECT_EQ(Resolved(dos_path), expected) << dos_path;
  }
}

TEST_F(ResolveTest, MissingDriveOrFolderIsPathNotFound) {
  for (const char* dos_path : {"F:\\X", "C:\\NOPE\\X", "D:\\BBSVEND\\business.cat\\X", "NOPE\\X"}) {
    EXPECT_EQ(Resolved(dos_path), "fault Path not found") << dos_path;
  }
}

TEST_F(ResolveTest, ExactNameWinsOverOtherCase) {
  temp_.WriteFile("drives/C/TEMP/Report.txt", "exact");
  temp_.WriteFile("drives/C/TEMP/REPORT.TXT", "upper");
  EXPECT_EQ(Resolved("C:\\TEMP\\Report.txt"), "drives/C/TEMP/Report.txt");
  EXPECT_EQ(Resolved("C:\\TEMP\\REPORT.TXT"), "drives/C/TEMP/REPORT.TXT");
  // Without an exact match the choice is the first in byte order.
  EXPECT_EQ(Resolved("C:\\TEMP\\report.txt"), "drives/C/TEMP/REPORT.TXT");
}

TEST_F(ResolveTest, LeadingSeparatorIsTheHostRoot) {
  Result<fs::path> resolved = files_.Resolve("\\" + (temp_.path() / "drives/c/temp").string());
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved.value(), temp_.path() / "drives/C/TEMP");
}

TEST_F(ResolveTest, DotDotWithoutDriveClimbsAboveTheCurrentDirectory) {
  PosixFileSystem inner(temp_.path() / "drives/C/TEMP");
  Result<fs::path> resolved = inner.Resolve("..\\..\\D\\BBSVEND");
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved.value(), temp_.path() / "drives/d/bbsvend");
}

TEST(EqualsIgnoringAsciiCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Business.CAT", "BUSINESS.cat"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("A", "AB"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
}

}  // namespace
}  // namespace zambbs::host
