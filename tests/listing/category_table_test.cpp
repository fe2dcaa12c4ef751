// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/category_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zambbs {
namespace {

TEST(CategoryTable, ThirtyNineEntriesInProcessingOrder) {
  const CategoryTable table;
  EXPECT_EQ(table[1].DirCode, "ZAM_iles");
  EXPECT_EQ(table[1].DisplayName, "ZAM Related Files");
  EXPECT_EQ(table[3].DirCode, "Collting");
  EXPECT_EQ(table[17].DirCode, "GameCard");
  EXPECT_EQ(table[22].DirCode, "HomeHome");
  EXPECT_EQ(table[26].DisplayName, "Religion & Philosophy");
  EXPECT_EQ(table[39].DirCode, "Writions");
  EXPECT_EQ(table[39].DisplayName, "Writing Applications");
}

// The codes are stored, not computed, but every stored code follows the
// naming rule of the disc: the first and last four characters of the display
// name, a space written as an underscore. This catches a mistyped row.
TEST(CategoryTable, CodesFollowTheDiscsNamingRule) {
  const CategoryTable table;
  std::set<std::string> codes;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const Category& category = table[i];
    const std::string name(category.DisplayName);
    std::string code = name.substr(0, 4) + name.substr(name.size() - 4);
    for (char& c : code) {
      if (c == ' ') c = '_';
    }
    EXPECT_EQ(category.DirCode, code) << i;
    EXPECT_EQ(category.DirCode.size(), 8u) << i;
    EXPECT_GE(category.DisplayName.size(), 4u) << i;
    EXPECT_LE(category.DisplayName.size(), 29u) << i;
    codes.insert(std::string(category.DirCode));
  }
  EXPECT_EQ(codes.size(), 39u);
}

}  // namespace
}  // namespace zambbs
