#include "listing/settings_record.h"

#include <gtest/gtest.h>

namespace zambbs {
namespace {

SettingsRecord AllChanged() {
  SettingsRecord s;
  s.ListExt = "LST";
  s.ContChar = "#";
  s.BlankBetween = 0;
  s.NameCol = 5;
  s.SizeCol = 6;
  s.DateCol = 7;
  s.ShortDescCol = 8;
  s.TitleCol = 9;
  s.LongDescCol = 10;
  s.SizeJust = "L";
  s.DateJust = "L";
  s.ArchiveExt = "ARJ";
  s.CdDrive = "E:";
  s.NewOnly = 1;
  s.OutDir = "C:\\BBS";
  s.FlagText = "";
  s.MakeAllFiles = 0;
  s.RightMargin = 70;
  return s;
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
  expected.SizeJust = "R";
  expected.DateJust = "R";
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

}  // namespace
}  // namespace zambbs
