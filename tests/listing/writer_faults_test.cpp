// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "listing/list_writers.h"
#include "tests/fakes/child_process.h"
#include "tests/fakes/recording_file_system.h"
#include "tests/listing/disc_fixture.h"

namespace zambbs {
namespace {

using testing::DiscFixture;
using testing::RecordFields;
using testing::RecordingFileSystem;
using testing::RecordsBytes;

class WriterFaultsTest : public ::testing::Test {
 protected:
  Status WriteLists() {
    return WriteCategoryLists(disc.console, disc.files, disc.settings, disc.table);
  }
  Status WriteAllFiles() {
    return WriteAllFilesListings(disc.console, disc.files, disc.settings, disc.table);
  }
  // The lists of categories 1..last exist; none after.
  void ExpectListsUpTo(int last) {
    for (int i = 1; i <= CategoryTable::kCount; ++i) {
      const std::string name = std::string(disc.table[i].DirCode) + ".BBS";
      EXPECT_EQ(disc.OutputExists(name), i <= last) << name;
    }
  }
  // Every name in the output folder, sorted: a temporary file left beside
  // the lists shows here.
  std::vector<std::string> OutputNames() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(disc.temp.path() / "drives/C/TEMP")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Catalogue(int records) {
    std::vector<RecordFields> specs(static_cast<size_t>(records));
    return RecordsBytes(specs);
  }

  DiscFixture disc;
};

TEST_F(WriterFaultsTest, WrongCdDriveIsPathNotFoundBeforeAnyList) {
  disc.settings.CdDrive = "E:";
  Status status = WriteLists();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().message(), "Path not found");
  EXPECT_EQ(status.fault().path, "E:\\BBSVEND\\ZAM_iles.CAT");
  ExpectListsUpTo(0);
}

TEST_F(WriterFaultsTest, UnreadableCatalogueStopsThePassAndKeepsTheListsBefore) {
  disc.WriteCatalog("Collting", Catalogue(3));
  // A folder where the catalogue should be cannot be read as one.
  disc.temp.MakeDir("drives/D/BBSVEND/Commions.CAT");
  Status status = WriteLists();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().path, "D:\\BBSVEND\\Commions.CAT");
  ExpectListsUpTo(3);
  EXPECT_EQ(disc.ReadOutput("Collting.BBS").size(), 3u * (79 + 73 + 64 + 1 + 4 * 2));
}

TEST_F(WriterFaultsTest, MissingCatalogueOnAReadOnlyDiscIsFatal) {
  disc.WriteCatalog("ZAM_iles", Catalogue(1));
  disc.WriteCatalog("Business", Catalogue(1));
  ASSERT_EQ(chmod((disc.temp.path() / "drives/D/BBSVEND").c_str(), 0555), 0);
  Status status = WriteLists();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().message(), "Permission denied");
  EXPECT_EQ(status.fault().path, "D:\\BBSVEND\\Collting.CAT");
  ExpectListsUpTo(2);
  EXPECT_FALSE(disc.temp.Exists("drives/D/BBSVEND/Collting.CAT"));
}

// The records are counted after the status line and the list file is
// opened: a catalogue too long to count leaves its path on row 15, and its
// list keeps what an earlier run wrote, since a list is only replaced whole.
TEST_F(WriterFaultsTest, CatalogueTooLongToCountIsOverflowAndKeepsTheEarlierList) {
  disc.WriteCatalog("Business", "");
  std::filesystem::resize_file(disc.temp.path() / "drives/D/BBSVEND/Business.CAT", 18022125);
  disc.WriteOutput("Business.BBS", "an earlier run's list\r\n");
  Status status = WriteLists();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().message(), "Overflow");
  EXPECT_EQ(status.fault().path, "D:\\BBSVEND\\Business.CAT");
  EXPECT_EQ(disc.console.screen().RowText(15),
            "Current category: D:\\BBSVEND\\Business.CAT" + std::string(39, ' '));
  ExpectListsUpTo(2);
  EXPECT_EQ(disc.ReadOutput("Business.BBS"), "an earlier run's list\r\n");
  EXPECT_EQ(OutputNames(), (std::vector<std::string>{"Business.BBS", "ZAM_iles.BBS"}));
}

// The report gets the heading of such a catalogue before the count fails.
TEST_F(WriterFaultsTest, CatalogueTooLongToCountStillGetsItsReportHeading) {
  ASSERT_TRUE(WriteLists().ok());
  std::filesystem::resize_file(disc.temp.path() / "drives/D/BBSVEND/Business.CAT", 18022125);
  RecordingFileSystem files(disc.files);
  Status status = WriteAllFilesListings(disc.console, files, disc.settings, disc.table);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().message(), "Overflow");
  EXPECT_EQ(status.fault().path, "D:\\BBSVEND\\Business.CAT");
  const std::string& report = files.written["C:\\TEMP\\ALLFILES.LST"];
  const std::string heading = "Category: Business - CD Directory: D:\\BBSVEND\\BUSINESS";
  const std::string separator = " " + std::string(77, '-') + std::string(7, ' ');
  const std::string block =
      "\r\n" + std::string(13, ' ') + heading + "\r\n\r\n" + separator + "\r\n";
  EXPECT_TRUE(report.ends_with(block)) << report;
}

TEST_F(WriterFaultsTest, MissingOutDirIsPathNotFound) {
  disc.settings.OutDir = "C:\\NOWHERE";
  Status status = WriteLists();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().message(), "Path not found");
  EXPECT_EQ(status.fault().path, "C:\\NOWHERE\\ZAM_iles.BBS");
}

TEST_F(WriterFaultsTest, VanishedListIsFileNotFoundAndNoReportIsMade) {
  ASSERT_TRUE(WriteLists().ok());
  std::filesystem::remove(disc.temp.path() / "drives/C/TEMP/Educther.BBS");
  Status status = WriteAllFiles();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.fault().message(), "File not found");
  EXPECT_EQ(status.fault().path, "C:\\TEMP\\Educther.BBS");
  EXPECT_FALSE(disc.OutputExists("ALLFILES.LST"));
}

// Runs body in a child process whose files may not grow past limit bytes
// (the disc is full at that size) and gives back the fault it returned as
// "message|path", or "ok".
std::string InChildWithFileLimit(rlim_t limit, const std::function<Status()>& body) {
  const testing::Finished ran = testing::RunForked(
      [&body] {
        Status status = body();
        std::string result =
            status.ok() ? "ok" : status.fault().message() + "|" + status.fault().path;
        ssize_t written = write(STDOUT_FILENO, result.data(), result.size());
        return written == static_cast<ssize_t>(result.size()) ? 0 : 1;
      },
      {limit});
  if (ran.ExitCode() != 0) return "child failed: " + ran.Describe() + " " + ran.out;
  return ran.out;
}

TEST_F(WriterFaultsTest, FullDiskDuringTheListsIsDiskFull) {
  disc.WriteCatalog("ZAM_iles", Catalogue(2));
  disc.WriteCatalog("Business", Catalogue(2000));  // about 450 KB of list
  disc.WriteCatalog("Collting", Catalogue(2));
  EXPECT_EQ(InChildWithFileLimit(64 * 1024, [&] { return WriteLists(); }),
            "Disk full|C:\\TEMP\\Business.BBS");
  // The list that did not fit is not there at all, not even in part.
  ExpectListsUpTo(1);
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"ZAM_iles.BBS"});
  EXPECT_EQ(disc.ReadOutput("ZAM_iles.BBS").size(), 2u * (79 + 73 + 64 + 1 + 4 * 2));
}

TEST_F(WriterFaultsTest, FullDiskDuringTheCombinedListIsDiskFull) {
  disc.WriteCatalog("Business", Catalogue(400));  // about 90 KB of list
  disc.WriteCatalog("Windties", Catalogue(400));
  ASSERT_TRUE(WriteLists().ok());
  EXPECT_EQ(InChildWithFileLimit(128 * 1024, [&] { return WriteAllFiles(); }),
            "Disk full|C:\\TEMP\\ALLFILES.BBS");
  EXPECT_FALSE(disc.OutputExists("ALLFILES.LST"));
}

TEST_F(WriterFaultsTest, FullDiskDuringTheReportIsDiskFull) {
  disc.WriteCatalog("Business", Catalogue(1000));
  disc.settings.LongDescCol = 0;  // short lists, a long report
  ASSERT_TRUE(WriteLists().ok());
  const auto list_size = disc.ReadOutput("Business.BBS").size();
  ASSERT_LT(list_size, 100u * 1024);
  EXPECT_EQ(InChildWithFileLimit(100 * 1024, [&] { return WriteAllFiles(); }),
            "Disk full|C:\\TEMP\\ALLFILES.LST");
}

}  // namespace
}  // namespace zambbs
