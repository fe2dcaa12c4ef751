// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/folder_listing_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files/dos_path.h"
#include "host/posix_file_system.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::TempDir;

std::string Shown(const std::optional<std::string>& entry) {
  return entry ? *entry : std::string("(none)");
}

// Names that differ only by case in several ways, a folder and a dangling
// symlink among them, and bytes above 127, which have no case.
const std::vector<std::string> kNames = {"Alpha.txt", "ALPHA.TXT", "alpha.TXT", "beta", "\xc4gir",
                                         "\xe4gir",   "Zeta",      "zeta.",     "a"};
const std::vector<std::string> kAsked = {
    "alpha.txt", "Alpha.txt", "ALPHA.TXT", "alpha.TXT", "aLPHA.txt",    "BETA",    "beta",
    "Beta",      "gone",      "GONE",      "\xc4GIR",   "\xe4gir",      "\xc4gir", "ZETA",
    "zeta",      "zeta.",     "A",         "a",         "missing",      "",        "Alpha.tx",
    "Sub",       "SUB",       ".",         "..",        "sub/Alpha.txt"};

class FolderListingCacheTest : public ::testing::Test {
 protected:
  FolderListingCacheTest() {
    for (const std::string& name : kNames) temp.WriteFile(name, "x");
    temp.MakeDir("sub");
    EXPECT_EQ(symlink("nowhere", (temp.path() / "Gone").c_str()), 0);
  }

  // Every asked name, through the cache and through a look-up of its own.
  void ExpectSameAsFindEntry(FolderListingCache& cache, const fs::path& folder_path,
                             const std::string& when) {
    const std::string folder = folder_path.native();
    for (const std::string& name : kAsked) {
      ASSERT_EQ(Shown(cache.Find(folder, name)), Shown(FindEntry(folder, name)))
          << when << ": [" << name << "]";
    }
  }

  TempDir temp;
};

TEST_F(FolderListingCacheTest, FindsWhatALookUpOfItsOwnFinds) {
  FolderListingCache cache;
  ExpectSameAsFindEntry(cache, temp.path(), "first listing");
  // Asked again, from the listing kept.
  ExpectSameAsFindEntry(cache, temp.path(), "kept listing");
  EXPECT_TRUE(cache.IsFolder(temp.path() / "sub"));
  EXPECT_FALSE(cache.IsFolder(temp.path() / "beta"));
  EXPECT_FALSE(cache.IsFolder(temp.path() / "Gone"));
  // No folder: nothing, as for the look-up.
  EXPECT_EQ(Shown(cache.Find(temp.path() / "beta", "x")), "(none)");
  EXPECT_EQ(Shown(cache.Find(temp.path() / "absent", "x")), "(none)");
}

// Files made after the folder was listed are found as a fresh look-up finds
// them, the exact name first and a name in another case by its byte order.
TEST_F(FolderListingCacheTest, SeesTheFilesTheProgramMakes) {
  FolderListingCache cache;
  ExpectSameAsFindEntry(cache, temp.path(), "before");
  for (const char* made : {"ALPHA.txt", "GONE", "missing", "Sub", "aLPHA.TXT"}) {
    temp.WriteFile(made, "new");
    cache.Added(temp.path(), made);
    ExpectSameAsFindEntry(cache, temp.path(), std::string("after making ") + made);
  }
  // Made twice: listed once.
  cache.Added(temp.path(), "missing");
  ExpectSameAsFindEntry(cache, temp.path(), "after making missing again");
}

// Two paths to one folder share its listing, so that a file made through one
// is found through the other.
TEST_F(FolderListingCacheTest, OneListingForTwoPathsToAFolder) {
  ASSERT_EQ(symlink(temp.path().c_str(), (temp.path() / "sub" / "back").c_str()), 0);
  const fs::path other = temp.path() / "sub" / "back";
  FolderListingCache cache;
  ExpectSameAsFindEntry(cache, other, "through the link");
  temp.WriteFile("missing", "new");
  cache.Added(temp.path(), "missing");
  EXPECT_EQ(Shown(cache.Find(other, "MISSING")), "missing");
  ExpectSameAsFindEntry(cache, other, "made through the other path");
}

// The writers' ways of making a file all reach the listing: a replaced
// list renamed into place, a list written in place, a catalogue made empty.
// With ListExt "lst" the report ALLFILES.LST must find the combined list
// ALLFILES.lst the same run made, as a fresh look-up would.
TEST(PosixFileSystemListings, FilesMadeInARunAreFoundByTheRestOfIt) {
  TempDir temp;
  temp.MakeDir("drives/C/TEMP");
  temp.MakeDir("drives/D/BBSVEND");
  PosixFileSystem files(temp.path());
  // The folders are listed before anything is made in them.
  ASSERT_TRUE(files.Resolve("C:\\TEMP\\ANY").ok());
  ASSERT_TRUE(files.Resolve("D:\\BBSVEND\\ANY").ok());

  Result<std::unique_ptr<OutputFile>> replaced =
      files.OpenWrite("C:\\TEMP\\ALLFILES.lst", WriteMode::kReplace);
  ASSERT_TRUE(replaced.ok());
  ASSERT_TRUE(replaced.value()->Write("combined").ok());
  ASSERT_TRUE(replaced.value()->Close().ok());
  Result<std::unique_ptr<OutputFile>> in_place =
      files.OpenWrite("C:\\TEMP\\Business.bbs", WriteMode::kTruncate);
  ASSERT_TRUE(in_place.ok());
  ASSERT_TRUE(in_place.value()->Close().ok());
  ASSERT_TRUE(files.OpenRecords("D:\\BBSVEND\\Business.CAT").ok());

  PosixFileSystem fresh(temp.path());
  for (const char* path :
       {"C:\\TEMP\\ALLFILES.LST", "C:\\TEMP\\allfiles.lst", "C:\\TEMP\\BUSINESS.BBS",
        "D:\\BBSVEND\\business.cat", "C:\\TEMP\\missing"}) {
    Result<fs::path> kept = files.Resolve(path);
    Result<fs::path> looked_up = fresh.Resolve(path);
    ASSERT_TRUE(kept.ok() && looked_up.ok()) << path;
    EXPECT_EQ(kept.value(), looked_up.value()) << path;
  }
  EXPECT_EQ(files.Resolve("C:\\TEMP\\ALLFILES.LST").value().filename(), "ALLFILES.lst");
}

}  // namespace
}  // namespace zambbs::host
