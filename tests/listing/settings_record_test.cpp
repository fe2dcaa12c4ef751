// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/settings_record.h"

#include <gtest/gtest.h>

#include "tests/fakes/settings_records.h"

namespace zambbs {
namespace {

using testing::EveryFieldChanged;

// The defaults written out, so that a default changed in the record shows.
SettingsRecord Defaults() {
  // Designated initializers must keep the order in which the record declares its fields, and a
  // field left out here silently takes the record's own default, so its changes would go
  // unnoticed.
  return SettingsRecord{.ListExt = "BBS",
                        .ContChar = "|",
                        .BlankBetween = 1,
                        .NameCol = 1,
                        .SizeCol = 21,
                        .DateCol = 31,
                        .ShortDescCol = 0,
                        .TitleCol = 34,
                        .LongDescCol = 34,
                        .SizeJust = "R",
                        .DateJust = "R",
                        .ArchiveExt = "ZIP",
                        .CdDrive = "D:",
                        .NewOnly = 0,
                        .OutDir = "C:\\TEMP",
                        .FlagText = "<ZAM>",
                        .MakeAllFiles = 1,
                        .RightMargin = 79};
}

TEST(SettingsRecord, DefaultsOfAFreshRecord) { EXPECT_EQ(SettingsRecord{}, Defaults()); }

// The ten layout fields of layout, the eight output options of options.
SettingsRecord Mixed(const SettingsRecord& layout, const SettingsRecord& options) {
  // Starting from a full copy of options means that a field not named below counts as an output
  // option; a new layout field needs its own line here.
  SettingsRecord mixed = options;
  mixed.ContChar = layout.ContChar;
  mixed.NameCol = layout.NameCol;
  mixed.SizeCol = layout.SizeCol;
  mixed.DateCol = layout.DateCol;
  mixed.ShortDescCol = layout.ShortDescCol;
  mixed.TitleCol = layout.TitleCol;
  mixed.LongDescCol = layout.LongDescCol;
  mixed.SizeJust = layout.SizeJust;
  mixed.DateJust = layout.DateJust;
  mixed.RightMargin = layout.RightMargin;
  return mixed;
}

// This relies on EveryFieldChanged differing from the defaults in each field: where the two agree,
// a reset that misses the field or wrongly touches it still passes.
TEST(SettingsRecord, EachResetRestoresItsOwnFieldsOnly) {
  struct Case {
    const char* name;
    void (*reset)(SettingsRecord&);
    SettingsRecord expected;
  };
  const Case cases[] = {
      {"layout", ResetLayout, Mixed(Defaults(), EveryFieldChanged())},
      {"output options", ResetOutputOptions, Mixed(EveryFieldChanged(), Defaults())},
  };
  for (const Case& c : cases) {
    SettingsRecord s = EveryFieldChanged();
    c.reset(s);
    EXPECT_EQ(s, c.expected) << c.name;
  }
}

TEST(SettingsRecord, BothResetsTogetherGiveAllDefaults) {
  SettingsRecord s = EveryFieldChanged();
  ResetOutputOptions(s);
  // The layout fields still hold their changed values here, "+" and 78 against the defaults "|"
  // and 79, so the final match depends on ResetLayout too.
  EXPECT_EQ(s.ContChar, "+");
  EXPECT_EQ(s.RightMargin, 78);
  ResetLayout(s);
  EXPECT_EQ(s, Defaults());
}

// Only a one-line description that is shown hides the other two; the rest of
// the record stays as it was.
TEST(SettingsRecord, SettleLayoutHidesTitleAndLongDescBesideAShownOneLineDescription) {
  struct Case {
    int16_t short_col;
    int16_t title_col;
    int16_t long_col;
  };
  SettingsRecord base = EveryFieldChanged();
  // Distinct nonzero columns make both a zeroing and a swap of the two visible.
  base.TitleCol = 9;
  base.LongDescCol = 10;
  // Column 1 is the lowest that hides the others; 0 and -3 count as not shown, so 9 and 10
  // survive.
  for (const Case& c : {Case{8, 0, 0}, Case{1, 0, 0}, Case{0, 9, 10}, Case{-3, 9, 10}}) {
    SettingsRecord s = base;
    s.ShortDescCol = c.short_col;
    SettleLayout(s);
    // Built from base, not from s, so a change SettleLayout makes to another field fails the
    // comparison.
    SettingsRecord expected = base;
    expected.ShortDescCol = c.short_col;
    expected.TitleCol = c.title_col;
    expected.LongDescCol = c.long_col;
    EXPECT_EQ(s, expected) << c.short_col;
  }
}

}  // namespace
}  // namespace zambbs
