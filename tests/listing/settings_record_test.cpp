#include "listing/settings_record.h"

#include <gtest/gtest.h>

namespace zambbs {
namespace {

// Every field away from its default. Built in one initialiser: assigning
// short literals to the strings one by one trips a false -Wrestrict of g++ 12.
SettingsRecord AllChanged() {
  return SettingsRecord{.ListExt = "LST",
                        .ContChar = "#",
                        .BlankBetween = 0,
                        .NameCol = 5,
                        .SizeCol = 6,
                        .DateCol = 7,
                        .ShortDescCol = 8,
                        .TitleCol = 9,
                        .LongDescCol = 10,
                        .SizeJust = "L",
                        .DateJust = "L",
                        .ArchiveExt = "ARJ",
                        .CdDrive = "E:",
                        .NewOnly = 1,
                        .OutDir = "C:\\BBS",
                        .FlagText = "",
                        .MakeAllFiles = 0,
                        .RightMargin = 70};
}

TEST(SettingsRecord, ResetLayoutRestoresOnlyTheTenLayoutFields) {
  SettingsRecord s = AllChanged();
  ResetLayout(s);
  SettingsRecord expected = AllChanged();
  const SettingsRecord defaults;
  expected.ContChar = defaults.ContChar;
  expected.NameCol = 1;
  expected.SizeCol = 21;
  expected.DateCol = 31;
  expected.ShortDescCol = 0;
  expected.TitleCol = 34;
  expected.LongDescCol = 34;
  expected.SizeJust = defaults.SizeJust;
  expected.DateJust = defaults.DateJust;
  expected.RightMargin = 79;
  EXPECT_EQ(s, expected);
}

TEST(SettingsRecord, BothResetsTogetherGiveAllDefaults) {
  SettingsRecord s = AllChanged();
  ResetOutputOptions(s);
  EXPECT_EQ(s.ContChar, "#");
  EXPECT_EQ(s.RightMargin, 70);
  ResetLayout(s);
  EXPECT_EQ(s, SettingsRecord{});
}

// Only a one-line description that is shown hides the other two; the rest of
// the record stays as it was.
TEST(SettingsRecord, SettleLayoutHidesTitleAndLongDescBesideAShownOneLineDescription) {
  struct Case {
    int16_t short_col;
    int16_t title_col;
    int16_t long_col;
  };
  for (const Case& c : {Case{8, 0, 0}, Case{1, 0, 0}, Case{0, 9, 10}, Case{-3, 9, 10}}) {
    SettingsRecord s = AllChanged();
    s.ShortDescCol = c.short_col;
    SettleLayout(s);
    SettingsRecord expected = AllChanged();
    expected.ShortDescCol = c.short_col;
    expected.TitleCol = c.title_col;
    expected.LongDescCol = c.long_col;
    EXPECT_EQ(s, expected) << c.short_col;
  }
}

}  // namespace
}  // namespace zambbs
