// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "console/text_rules.h"
#include "listing/catalog.h"
#include "listing/category_table.h"
#include "tests/fakes/temp_dir.h"
#include "tools/sample_disc/disc_writer.h"

namespace zambbs {
namespace {

using sample_disc::DiscPlan;
using sample_disc::WriteDisc;

// Writes sample discs into a temporary folder and reads the catalogues back to check their size,
// repeatability and contents. MakeDisc turns its arguments into a DiscPlan and passes on
// WriteDisc's error text, so each test first asserts that it is empty. Records are 550 bytes, and
// the tests find them by multiples of that size.
std::string MakeDisc(const testing::TempDir& temp, std::string_view sub, int records,
                     uint64_t seed) {
  DiscPlan plan;
  plan.disc = temp.path() / sub;
  plan.records_per_category = records;
  plan.seed = seed;
  return WriteDisc(plan);
}

TEST(SampleDisc, SameSeedSameBytesOtherSeedOtherBytes) {
  testing::TempDir temp;
  ASSERT_EQ(MakeDisc(temp, "a", 40, 7), "");
  ASSERT_EQ(MakeDisc(temp, "b", 40, 7), "");
  ASSERT_EQ(MakeDisc(temp, "c", 40, 8), "");
  // The discs a and b share a seed and c differs by one; 40 records of 550 bytes make 22000.
  const std::string a = temp.ReadFile("a/BBSVEND/Business.CAT");
  EXPECT_EQ(a.size(), 40u * 550);
  EXPECT_EQ(a, temp.ReadFile("b/BBSVEND/Business.CAT"));
  EXPECT_NE(a, temp.ReadFile("c/BBSVEND/Business.CAT"));
}

TEST(SampleDisc, EveryCategoryButTheEmptyOneHasTheRecordsAsked) {
  testing::TempDir temp;
  ASSERT_EQ(MakeDisc(temp, "d", 3, 1), "");
  const CategoryTable table;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const std::string bytes = temp.ReadFile("d/BBSVEND/" + std::string(table[i].DirCode) + ".CAT");
    // Three records make 1650 bytes; the empty category must still have its file name tried, and
    // reads back as no bytes.
    const size_t expected = i == sample_disc::kEmptyCategory ? 0 : 3 * 550;
    EXPECT_EQ(bytes.size(), expected) << table[i].DirCode;
  }
}

// The ordinary records hold what a real disc holds: names of letters and
// digits, MM/DD/YY dates, whole sizes, and a Y or N mark.
TEST(SampleDisc, OrdinaryRecordsArePlausible) {
  testing::TempDir temp;
  ASSERT_EQ(MakeDisc(temp, "e", 200, 3), "");
  const std::string bytes = temp.ReadFile("e/BBSVEND/Windties.CAT");
  std::set<char> marks;
  for (size_t offset = 0; offset < bytes.size(); offset += 550) {
    CatalogRecord record;
    std::copy_n(bytes.data() + offset, 550, record.bytes.data());
    std::string_view name = record.FileName();
    EXPECT_NE(name[0], ' ');
    // Only the padding at the end is trimmed, so a blank inside the name still fails the check.
    for (char c : TrimBlanks(name, TrimEnds::kEnd)) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    }
    std::string_view date = record.FileDate();
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    const double size = record.FileSize();
    EXPECT_GE(size, 1);
    // OrdinarySize reaches at most 9 * 1000000 + 999999 = 9999999, just under this bound.
    EXPECT_LT(size, 1e7);
    EXPECT_EQ(size, std::floor(size));
    EXPECT_LE(TrimBlanks(record.LongDesc(), TrimEnds::kEnd).size(), 399u);
    marks.insert(record.NewFlag());
  }
  // Both marks must turn up among the 200 records; the fixed seed keeps that outcome the same on
  // each run.
  EXPECT_EQ(marks, (std::set<char>{'N', 'Y'}));
}

}  // namespace
}  // namespace zambbs
