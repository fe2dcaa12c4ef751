// A disk that fills up while the program writes, made by a file size limit
// on the child: the run stops at the file that does not fit, what was
// finished before stays whole, and the settings file is left as it was.

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/faults/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 200;
constexpr const char* kRunKeys = "\r\r\r";

// A settings file that differs from the defaults (the flag text), so that a
// save of the defaults over it would show. Both runs below use it.
const std::string& OldSettings() {
  static const std::string text = SettingsText({{16, "<FLT>"}});
  return text;
}

uint64_t FileSize(const TempDir& work, const std::string& relative) {
  return fs::file_size(work.path() / relative);
}

// The same disc and settings written through without any limit: the lists
// every limited run is held against.
class DiskFull : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reference_ = std::make_unique<TempDir>();
    LayDisc(*reference_, kRecords);
    reference_->WriteFile(kSettingsName, OldSettings());
    Finished ran = RunZambbs(reference_->path(), kRunKeys);
    ASSERT_EQ(ran.ExitCode(), 0) << ran.Describe();
    for (int i = 1; i <= kCategories; ++i) lists_[i] = reference_->ReadFile(ListFile(i));
    allfiles_ = reference_->ReadFile(std::string(kOutDir) + "/ALLFILES.BBS");
    report_size_ = FileSize(*reference_, std::string(kOutDir) + "/ALLFILES.LST");
  }
  static void TearDownTestSuite() { reference_.reset(); }

  // A work folder like the reference one before its run.
  static void LayWork(const TempDir& work) {
    LayDisc(work, kRecords);
    work.WriteFile(kSettingsName, OldSettings());
  }

  static uint64_t ListSize(int category) { return lists_[category].size(); }

  static void ExpectListsAsReference(const TempDir& work, int first, int last) {
    for (int i = first; i <= last; ++i) {
      EXPECT_TRUE(work.ReadFile(ListFile(i)) == lists_[i]) << ListFile(i) << " differs";
    }
  }

  static inline std::unique_ptr<TempDir> reference_;
  static inline std::array<std::string, kCategories + 1> lists_;
  static inline std::string allfiles_;
  static inline uint64_t report_size_ = 0;
};

TEST_F(DiskFull, DuringTheCategoryListsStopsAtTheListThatDoesNotFit) {
  // The limit is the largest of the first lists, and the first list after
  // them that is larger still is the one that cannot be finished.
  int failing = 0;
  uint64_t limit = 0;
  for (int i = 1; i <= kCategories && failing == 0; ++i) {
    if (i >= 3 && ListSize(i) > limit) failing = i;
    else limit = std::max(limit, ListSize(i));
  }
  ASSERT_NE(failing, 0) << "the sample disc has no list larger than all before it";
  SCOPED_TRACE("limit " + std::to_string(limit) + ", failing at " + ListFile(failing));

  TempDir work;
  LayWork(work);
  Finished ran = RunZambbs(work.path(), kRunKeys, {limit});
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Disk full: " + ListDosPath(failing) + "\n");
  ExpectListsAsReference(work, 1, failing - 1);
  ASSERT_TRUE(work.Exists(ListFile(failing)));
  EXPECT_LE(FileSize(work, ListFile(failing)), limit);
  for (int i = failing + 1; i <= kCategories; ++i) {
    EXPECT_FALSE(work.Exists(ListFile(i))) << ListFile(i) << " written after the fault";
  }
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/ALLFILES.BBS"));
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/ALLFILES.LST"));
  EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/" + kSettingsName));
}

TEST_F(DiskFull, DuringAllFilesKeepsEveryCategoryList) {
  uint64_t limit = 0;
  for (int i = 1; i <= kCategories; ++i) limit = std::max(limit, ListSize(i));
  ASSERT_LT(limit, allfiles_.size());

  TempDir work;
  LayWork(work);
  Finished ran = RunZambbs(work.path(), kRunKeys, {limit});
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Disk full: C:\\TEMP\\ALLFILES.BBS\n");
  ExpectListsAsReference(work, 1, kCategories);
  EXPECT_LE(FileSize(work, std::string(kOutDir) + "/ALLFILES.BBS"), limit);
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/ALLFILES.LST"));
  EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/" + kSettingsName));
}

// The text report is written after the combined list and is the larger of
// the two, so a limit between their sizes stops the run in the report.
TEST_F(DiskFull, DuringTheReportKeepsTheCombinedList) {
  ASSERT_LT(allfiles_.size() + 1, report_size_);
  const uint64_t limit = (allfiles_.size() + report_size_) / 2;

  TempDir work;
  LayWork(work);
  Finished ran = RunZambbs(work.path(), kRunKeys, {limit});
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Disk full: C:\\TEMP\\ALLFILES.LST\n");
  ExpectListsAsReference(work, 1, kCategories);
  EXPECT_TRUE(work.ReadFile(std::string(kOutDir) + "/ALLFILES.BBS") == allfiles_);
  EXPECT_LE(FileSize(work, std::string(kOutDir) + "/ALLFILES.LST"), limit);
  EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
  EXPECT_FALSE(work.Exists(std::string(kOutDir) + "/" + kSettingsName));
}

// A file may grow to the limit itself; only a byte past it is refused. The
// category lists keep to that (the first test above lets a list of exactly
// the limit through), and so must the combined list, which is copied from
// them in the kernel.
//
// KNOWN FAILURE, left failing on purpose: after the last list is copied, the
// copy asks the kernel for more although that list is at its end, and the
// kernel refuses any copy into a file that stands at the limit before it
// looks at the source, so the whole combined list is reported as
// "Disk full: C:\TEMP\ALLFILES.BBS" and the report is never written.
TEST_F(DiskFull, CombinedListThatFitsTheLimitExactlyIsNoFault) {
  const uint64_t limit = allfiles_.size();

  TempDir work;
  LayWork(work);
  Finished ran = RunZambbs(work.path(), kRunKeys, {limit});
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Disk full: C:\\TEMP\\ALLFILES.LST\n");
  EXPECT_TRUE(work.ReadFile(std::string(kOutDir) + "/ALLFILES.BBS") == allfiles_);
}

// A save that cannot be written to its end, neither in the current folder
// nor in the output folder, must leave the old file whole, or no file where
// there was none, and no half-made file beside it in either place.
TEST(DiskFullSave, FailedSaveLeavesTheOldSettingsWholeAndNoTemporaryFile) {
  for (bool old_file : {true, false}) {
    SCOPED_TRACE(old_file ? "with an old settings file" : "without a settings file");
    TempDir work;
    work.MakeDir(kOutDir);
    if (old_file) work.WriteFile(kSettingsName, OldSettings());
    // Half the file: the open succeeds, the writing does not.
    const rlim_t limit = OldSettings().size() / 2;

    Finished ran = RunZambbs(work.path(), "\rQ", {limit});
    EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
    EXPECT_EQ(ran.err, "");
    std::vector<std::string> rows = ScreenRows(ran.out);
    ASSERT_EQ(rows.size(), 25u) << ran.out;
    EXPECT_EQ(rows[1], "Thanks for using the ZAM BBS Utility Program!");
    EXPECT_EQ(rows[3], "Settings NOT saved: Disk full (C:\\TEMP\\ZAMBBS.DAT)");
    if (old_file) {
      EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
      EXPECT_EQ(FolderNames(work, "."), (std::vector<std::string>{kSettingsName, "drives"}));
    } else {
      EXPECT_EQ(FolderNames(work, "."), std::vector<std::string>{"drives"});
    }
    EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zambbs::testing
