// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that fills up while the program writes, made by a file size limit
// on the child: the run stops at the file that does not fit, which keeps its
// previous content (or stays absent), what was finished before stays whole,
// nothing is left half-made beside the files, and the settings file is left
// as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/fakes/child_process.h"
#include "tests/fakes/run_log.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

// The host file, below the run folder, of a DOS path in C:\TEMP.
std::string HostRelative(const std::string& dos_path) {
  return std::string(kOutDir) + "/" + dos_path.substr(dos_path.rfind('\\') + 1);
}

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

  // A work folder like the reference one before its run; with old output,
  // the output folder holds every file of an earlier run, each with a text
  // of its own, as a nightly re-run finds it.
  static void LayWork(const TempDir& work, bool old_output) {
    LayDisc(work, kRecords);
    work.WriteFile(kSettingsName, OldSettings());
    if (!old_output) return;
    for (int i = 1; i <= kCategories; ++i) work.WriteFile(ListFile(i), OldText(ListFile(i)));
    for (const char* name : {"ALLFILES.BBS", "ALLFILES.LST"}) {
      work.WriteFile(OutFile(name), OldText(OutFile(name)));
    }
  }

  static std::string OldText(const std::string& relative) {
    return "earlier run's " + relative + "\r\n";
  }
  static std::string OutFile(const std::string& name) { return std::string(kOutDir) + "/" + name; }

  // The file that did not fit holds what it held before the run, or is not
  // there when there was none.
  static void ExpectUntouched(const TempDir& work, const std::string& relative, bool old_output) {
    if (old_output) {
      EXPECT_EQ(work.ReadFile(relative), OldText(relative));
    } else {
      EXPECT_FALSE(work.Exists(relative)) << relative << " left half-written";
    }
  }

  // Runs the program with the limit, into an empty output folder and over an
  // earlier run's files: each run ends with "Disk full" at dos_path, leaves
  // no temporary file beside the finished ones, and saves no settings; check
  // looks at the files.
  static void ExpectStoppedAt(uint64_t limit, const std::string& dos_path,
                              const std::function<void(const TempDir&, bool)>& check) {
    for (bool old_output : {false, true}) {
      SCOPED_TRACE(old_output ? "over an earlier run's files" : "into an empty folder");
      TempDir work;
      LayWork(work, old_output);
      Finished ran = RunZambbs(work.path(), kRunKeys, {limit});
      EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
      EXPECT_EQ(ran.err, "zambbs: Disk full: " + dos_path + "\n" +
                             OnHostLine(work, dos_path, HostRelative(dos_path)));
      check(work, old_output);
      for (const std::string& name : FolderNames(work, kOutDir)) {
        EXPECT_NE(name[0], '.') << "left behind: " << name;
      }
      EXPECT_EQ(work.ReadFile(kSettingsName), OldSettings());
      EXPECT_FALSE(work.Exists(OutFile(kSettingsName)));
    }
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
    if (i >= 3 && ListSize(i) > limit)
      failing = i;
    else
      limit = std::max(limit, ListSize(i));
  }
  ASSERT_NE(failing, 0) << "the sample disc has no list larger than all before it";
  SCOPED_TRACE("limit " + std::to_string(limit) + ", failing at " + ListFile(failing));

  ExpectStoppedAt(limit, ListDosPath(failing), [&](const TempDir& work, bool old_output) {
    ExpectListsAsReference(work, 1, failing - 1);
    // Neither the list that did not fit nor any later one is written.
    for (int i = failing; i <= kCategories; ++i) ExpectUntouched(work, ListFile(i), old_output);
    ExpectUntouched(work, OutFile("ALLFILES.BBS"), old_output);
    ExpectUntouched(work, OutFile("ALLFILES.LST"), old_output);
  });
}

TEST_F(DiskFull, DuringAllFilesKeepsEveryCategoryList) {
  uint64_t limit = 0;
  for (int i = 1; i <= kCategories; ++i) limit = std::max(limit, ListSize(i));
  ASSERT_LT(limit, allfiles_.size());

  ExpectStoppedAt(limit, "C:\\TEMP\\ALLFILES.BBS", [](const TempDir& work, bool old_output) {
    ExpectListsAsReference(work, 1, kCategories);
    ExpectUntouched(work, OutFile("ALLFILES.BBS"), old_output);
    ExpectUntouched(work, OutFile("ALLFILES.LST"), old_output);
  });
}

// The text report is written after the combined list and is the larger of
// the two, so a limit between their sizes stops the run in the report.
TEST_F(DiskFull, DuringTheReportKeepsTheCombinedList) {
  ASSERT_LT(allfiles_.size() + 1, report_size_);
  const uint64_t limit = (allfiles_.size() + report_size_) / 2;

  ExpectStoppedAt(limit, "C:\\TEMP\\ALLFILES.LST", [](const TempDir& work, bool old_output) {
    ExpectListsAsReference(work, 1, kCategories);
    EXPECT_TRUE(work.ReadFile(OutFile("ALLFILES.BBS")) == allfiles_);
    ExpectUntouched(work, OutFile("ALLFILES.LST"), old_output);
  });
}

// A file may grow to the limit itself; only a byte past it is refused. The
// category lists keep to that (the first test above lets a list of exactly
// the limit through), and so must the combined list, which is copied from
// them in the kernel.
TEST_F(DiskFull, CombinedListThatFitsTheLimitExactlyIsNoFault) {
  const uint64_t limit = allfiles_.size();

  TempDir work;
  LayWork(work, false);
  Finished ran = RunZambbs(work.path(), kRunKeys, {limit});
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err,
            "zambbs: Disk full: C:\\TEMP\\ALLFILES.LST\n" +
                OnHostLine(work, "C:\\TEMP\\ALLFILES.LST", std::string(kOutDir) + "/ALLFILES.LST"));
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
    // The log: the screen down to its last line, then the summary line.
    std::vector<std::string> rows = SplitLog(ran.out).rows;
    ASSERT_EQ(rows.size(), 4u) << ran.out;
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
