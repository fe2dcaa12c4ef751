// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue folders and files that are not what the disc should hold: a
// folder that is a file, a catalogue that is missing from a writable or a
// read-only folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 3;
// A category in the middle of the table, so that lists come before it.
constexpr int kMissing = 5;

// A run on the sample disc as it is laid; made_ready, when given, changes
// the disc first.
void RunReference(const TempDir& reference, void (*made_ready)(const TempDir&) = nullptr) {
  LayDisc(reference, kRecords);
  if (made_ready != nullptr) made_ready(reference);
  Finished ran = RunZambbs(reference.path(), "\r\r\r");
  ASSERT_EQ(ran.ExitCode(), 0) << ran.Describe();
}

// The output folder holds the same files as the reference run's, byte for
// byte: empty or missing lists cannot pass.
void ExpectSameLists(const TempDir& work, const TempDir& reference) {
  const std::vector<std::string> names = FolderNames(reference, kOutDir);
  ASSERT_EQ(names.size(), kCategories + 2u);
  EXPECT_EQ(FolderNames(work, kOutDir), names);
  for (const std::string& name : names) {
    const std::string file = std::string(kOutDir) + "/" + name;
    if (!work.Exists(file)) continue;
    EXPECT_TRUE(work.ReadFile(file) == reference.ReadFile(file)) << name << " differs";
  }
}

TEST(BadCatalogue, FolderThatIsAFileIsPathNotFound) {
  TempDir work;
  work.MakeDir(kOutDir);
  work.WriteFile(kDiscDir, "a file where the catalogue folder belongs\r\n");

  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Path not found: D:\\BBSVEND\\ZAM_iles.CAT\n" +
                         OnHostLine(work, "D:\\BBSVEND", kDiscDir, ", which is no folder"));
  EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{});
  EXPECT_EQ(FolderNames(work, "."), std::vector<std::string>{"drives"});
}

// A missing catalogue is opened by creating it, as on a writable drive: the
// category is empty and the run goes on.
TEST(BadCatalogue, MissingOneInAWritableFolderIsCreatedEmpty) {
  TempDir work;
  LayDisc(work, kRecords);
  fs::remove(work.path() / CatalogFile(kMissing));

  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(ran.err, "");
  ASSERT_TRUE(work.Exists(CatalogFile(kMissing)));
  EXPECT_EQ(fs::file_size(work.path() / CatalogFile(kMissing)), 0u);
  ASSERT_TRUE(work.Exists(ListFile(kMissing)));
  EXPECT_EQ(fs::file_size(work.path() / ListFile(kMissing)), 0u);
  EXPECT_NE(work.ReadFile(ListFile(kMissing + 1)), "");
  // The same run as on a disc whose catalogue is there and empty.
  TempDir reference;
  RunReference(reference, [](const TempDir& disc) {
    fs::resize_file(disc.path() / CatalogFile(kMissing), 0);
  });
  ExpectSameLists(work, reference);
  ASSERT_TRUE(work.Exists(kSettingsName));
  EXPECT_EQ(work.ReadFile(kSettingsName), reference.ReadFile(kSettingsName));
}

// On a read-only disc the creation is refused, and that is fatal.
TEST(BadCatalogue, MissingOneInAReadOnlyFolderStopsTheRun) {
  TempDir work;
  LayDisc(work, kRecords);
  fs::remove(work.path() / CatalogFile(kMissing));
  TakeWriteBits(work, kDiscDir);

  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Permission denied: D:\\BBSVEND\\" + DirCode(kMissing) + ".CAT\n" +
                         OnHostLine(work, "D:\\BBSVEND\\" + DirCode(kMissing) + ".CAT",
                                    CatalogFile(kMissing)));
  EXPECT_FALSE(work.Exists(CatalogFile(kMissing)));
  // The lists before it are done, as a whole run writes them.
  TempDir reference;
  RunReference(reference);
  for (int i = 1; i < kMissing; ++i) {
    ASSERT_TRUE(work.Exists(ListFile(i))) << ListFile(i);
    EXPECT_NE(work.ReadFile(ListFile(i)), "") << ListFile(i);
    EXPECT_TRUE(work.ReadFile(ListFile(i)) == reference.ReadFile(ListFile(i)))
        << ListFile(i) << " differs";
  }
  EXPECT_FALSE(work.Exists(ListFile(kMissing)));
  EXPECT_EQ(FolderNames(work, kOutDir).size(), kMissing - 1u);
  EXPECT_EQ(FolderNames(work, "."), std::vector<std::string>{"drives"});
}

// Reading needs no write bit: a read-only disc with every catalogue on it
// is what the program normally meets.
TEST(BadCatalogue, ReadOnlyFolderWithEveryCatalogueIsRead) {
  TempDir work;
  LayDisc(work, kRecords);
  TakeWriteBits(work, kDiscDir);

  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(ran.err, "");
  TempDir reference;
  RunReference(reference);
  ExpectSameLists(work, reference);
}

}  // namespace
}  // namespace zambbs::testing
