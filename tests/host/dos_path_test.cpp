// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/dos_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix_file_system.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

// When base is kRunFolder the drive is 0. Otherwise it is the letter as typed, so "c:/temp/x"
// gives 'c' and not 'C'.
struct ParseCase {
  std::string path;
  PathBase base;
  char drive;
  std::vector<std::string> components;
};

// The split alone: ".." stays a component, to be walked with the folders.
TEST(ParseDosPath, SplitsDriveBaseAndComponents) {
  const ParseCase cases[] = {
      {"D:\\BBSVEND\\Business.CAT", PathBase::kDrive, 'D', {"BBSVEND", "Business.CAT"}},
      {"c:/temp/x", PathBase::kDrive, 'C', {"temp", "x"}},
      {"D:", PathBase::kDrive, 'D', {}},
      {"D:FILE", PathBase::kDrive, 'D', {"FILE"}},
      {"ZAMBBS.DAT", PathBase::kRunFolder, 0, {"ZAMBBS.DAT"}},
      {"\\etc\\passwd", PathBase::kRunFolder, 0, {"etc", "passwd"}},
      {"/tmp", PathBase::kRunFolder, 0, {"tmp"}},
      {"C:\\TEMP\\\\ZAMBBS.DAT", PathBase::kDrive, 'C', {"TEMP", "ZAMBBS.DAT"}},
      {"C:\\TEMP\\", PathBase::kDrive, 'C', {"TEMP"}},
      {"C:\\.\\TEMP\\.\\A", PathBase::kDrive, 'C', {"TEMP", "A"}},
      {"C:\\A\\B\\..\\C", PathBase::kDrive, 'C', {"A", "B", "..", "C"}},
      {"..\\..\\X", PathBase::kRunFolder, 0, {"..", "..", "X"}},
      {"", PathBase::kRunFolder, 0, {}},
      {"1:\\X", PathBase::kRunFolder, 0, {"1:", "X"}},
      {"C:" + std::string(100000, '\\'), PathBase::kDrive, 'C', {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    Result<DosPath> parsed = ParseDosPath(c.path);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().base, c.base);
    EXPECT_EQ(parsed.value().drive, c.drive);
    const std::vector<std::string_view> views = ComponentsOf(parsed.value());
    const std::vector<std::string> components(views.begin(), views.end());
    EXPECT_EQ(components, c.components);
  }
}

// No DOS name holds a control byte: NUL, a tab, a line feed, ESC or DEL
// anywhere in a path make it a bad file name, never a host name.
// A NUL ends the name itself ("Bad file name"); any other control byte is
// a name no file of the run may have ("Path/File access error").
TEST(ParseDosPath, ControlBytesAreRefused) {
  struct Case {
    std::string path;
    FaultKind kind;
  };
  const Case cases[] = {
      {std::string("C:\\A\0B", 6), FaultKind::kBadFileName},
      {std::string("C:\\A\tB\0", 7), FaultKind::kBadFileName},
      {"C:\\TEMP\\Business.B\tS", FaultKind::kPathFileAccessError},
      {"C:\\TEMP\\Business.B\nS", FaultKind::kPathFileAccessError},
      {"X\x1b[2J", FaultKind::kPathFileAccessError},
      {"C:\\TEMP\x7f", FaultKind::kPathFileAccessError},
      {"\x01", FaultKind::kPathFileAccessError},
  };
  for (const Case& c : cases) {
    Result<DosPath> parsed = ParseDosPath(c.path);
    ASSERT_FALSE(parsed.ok()) << c.path;
    EXPECT_EQ(parsed.fault().kind, c.kind) << c.path;
    EXPECT_EQ(parsed.fault().path, c.path);
  }
  EXPECT_TRUE(ParseDosPath("C:\\TEMP\\\x80\xff ~.BBS").ok());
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
    if (!resolved.ok()) return "fault " + resolved.fault().message();
    return resolved.value().lexically_relative(temp_.path()).string();
  }

  TempDir temp_;
  // Must stay below temp_: members are initialised in the order declared, and this one needs the
  // temp folder's path.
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
  // Parts that exist take the host's spelling. A last part that does not exist keeps the typed
  // one, as List.bbs does, so that a new file can be created under it.
  for (const auto& [dos_path, expected] : cases) {
    EXPECT_EQ(Resolved(dos_path), expected) << dos_path;
  }
}

TEST_F(ResolveTest, MissingDriveOrFolderIsPathNotFound) {
  // Only the last part may be missing. The third path fails because business.cat exists but is a
  // file, not a folder.
  for (const char* dos_path : {"F:\\X", "C:\\NOPE\\X", "D:\\BBSVEND\\business.cat\\X", "NOPE\\X"}) {
    EXPECT_EQ(Resolved(dos_path), "fault Path not found") << dos_path;
  }
}

TEST_F(ResolveTest, ExactNameWinsOverOtherCase) {
  // Needs a host file system that tells case apart, or the second write would land in the first
  // file.
  temp_.WriteFile("drives/C/TEMP/Report.txt", "exact");
  temp_.WriteFile("drives/C/TEMP/REPORT.TXT", "upper");
  EXPECT_EQ(Resolved("C:\\TEMP\\Report.txt"), "drives/C/TEMP/Report.txt");
  EXPECT_EQ(Resolved("C:\\TEMP\\REPORT.TXT"), "drives/C/TEMP/REPORT.TXT");
  // Without an exact match the choice is the first in byte order.
  EXPECT_EQ(Resolved("C:\\TEMP\\report.txt"), "drives/C/TEMP/REPORT.TXT");
}

// The run folder is the root of the current drive: no path without a drive
// letter reaches above it, and no path with one leaves its drive.
TEST_F(ResolveTest, EveryPathStaysInsideTheRunFolderOrItsDrive) {
  PosixFileSystem inner(temp_.path() / "drives/C/TEMP");
  const std::pair<std::string, std::string> cases[] = {
      {"\\LIST.BBS", "drives/C/TEMP/LIST.BBS"},
      {"/LIST.BBS", "drives/C/TEMP/LIST.BBS"},
      {"\\", "drives/C/TEMP"},
      {"", "drives/C/TEMP"},
      {"..\\..\\X", "drives/C/TEMP/X"},
      {"\\..\\..\\..\\x", "drives/C/TEMP/x"},
      {"SUB\\..\\..\\X", "fault Path not found"},
      {"\\TMP\\X", "fault Path not found"},
      {"\\" + temp_.path().string() + "\\drives", "fault Path not found"},
  };
  for (const auto& [dos_path, expected] : cases) {
    Result<fs::path> resolved = inner.Resolve(dos_path);
    std::string got = resolved.ok() ? resolved.value().lexically_relative(temp_.path()).string()
                                    : "fault " + resolved.fault().message();
    EXPECT_EQ(got, expected) << dos_path;
  }
  EXPECT_EQ(Resolved("C:\\..\\..\\..\\ZAMBBS.DAT"), "drives/C/ZAMBBS.DAT");
  EXPECT_EQ(Resolved("C:\\TEMP\\..\\..\\..\\x"), "drives/C/x");
  EXPECT_EQ(Resolved("\\ZAMBBS.DAT"), "ZAMBBS.DAT");
}

// ".." is walked as DOS walks it: it leaves a folder that exists; after a
// name that is no existing folder (a file, or nothing) the path is not found.
TEST_F(ResolveTest, DotDotLeavesOnlyAFolderThatExists) {
  temp_.WriteFile("drives/C/TEMP/Business.BBS", "a list");
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\TEMP\\..\\TEMP\\A", "drives/C/TEMP/A"},
      {"C:\\temp\\..", "drives/C"},
      {"D:\\BBSVEND\\..\\bbsvend\\BUSINESS.CAT", "drives/d/bbsvend/business.cat"},
      {"E:\\Disc\\..\\..\\X", "drives/E/X"},
      {"C:\\TEMP\\Business.BBS\\..\\x", "fault Path not found"},
      {"C:\\TEMP\\Gone.BBS\\..\\x", "fault Path not found"},
      {"D:\\BBSVEND\\business.cat\\..", "fault Path not found"},
  };
  for (const auto& [dos_path, expected] : cases) {
    EXPECT_EQ(Resolved(dos_path), expected) << dos_path;
  }
}

// A folder linked to itself makes every path through it a folder: a path
// of thousands of its names ends where the host stops following links in
// one path (ELOOP, "Path not found"), instead of building ever longer host
// paths; in and out again, it is walked to the end.
TEST_F(ResolveTest, AFolderLinkedToItselfEndsAtTheLongestHostPath) {
  fs::create_directory_symlink(".", temp_.path() / "drives/C/TEMP/LOOP");
  EXPECT_EQ(Resolved("C:\\TEMP\\LOOP\\LOOP\\X"), "drives/C/TEMP/LOOP/LOOP/X");
  std::string deep = "C:\\TEMP";
  for (int i = 0; i < 100000; ++i) deep += "\\loop";
  EXPECT_EQ(Resolved(deep + "\\X"), "fault Path not found");
  std::string back = "C:\\TEMP";
  for (int i = 0; i < 100000; ++i) back += "\\LOOP\\..";
  EXPECT_EQ(Resolved(back + "\\X"), "drives/C/TEMP/X");
}

TEST(EqualsIgnoringAsciiCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Business.CAT", "BUSINESS.cat"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("A", "AB"));
  // These two bytes, like "[" and "{" below, differ by 0x20 just as "A" and "a" do. Folding by
  // that bit without a check for letters would make them equal.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
}

// The one rule every folder and disc finds a name by: the exact name
// wherever it is listed, else the least in byte order of the names equal to
// it without regard to case, whatever order they are listed in.
TEST(MatchName, ExactFirstThenTheLeastInByteOrder) {
  struct Case {
    std::vector<std::string> listed;
    std::string wanted;
    std::string found;  // "" for none
  };
  const Case cases[] = {
      {{"business.cat", "Business.CAT", "BUSINESS.CAT"}, "Business.CAT", "Business.CAT"},
      {{"business.cat", "Business.cat", "BUSINESS.CAT"}, "Business.CAT", "BUSINESS.CAT"},
      {{"business.cat", "BUSINESS.CAT", "Business.cat"}, "BuSiNeSs.CaT", "BUSINESS.CAT"},
      {{"b", "B"}, "b", "b"},
      {{"b", "B"}, "B", "B"},
      {{"\xE4", "\xC4"}, "\xC4", "\xC4"},
      {{"\xE4"}, "\xC4", ""},
      {{"AB", "A"}, "a", "A"},
      {{}, "A", ""},
  };
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      std::vector<std::string> listed = c.listed;
      if (reversed) std::reverse(listed.begin(), listed.end());
      auto found = MatchName(listed.begin(), listed.end(), c.wanted,
                             [](const std::string& name) -> std::string_view { return name; });
      EXPECT_EQ(found == listed.end() ? "" : *found, c.found)
          << c.wanted << " reversed " << reversed;
    }
  }
}

}  // namespace
}  // namespace zambbs::host
