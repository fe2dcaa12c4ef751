// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "listing/entry_composer.h"
#include "tests/listing/entry_text.h"

namespace zambbs {
namespace {

using testing::Cols;
using testing::ContLines;
using testing::Spaces;

TEST(ComposeSampleEntry, DefaultLayoutGivesTheWorkedExample) {
  SettingsRecord settings;
  ListingEntry sample;
  ASSERT_TRUE(ComposeSampleEntry(settings, sample));
  EntryTexts texts = SampleEntryTexts();
  ListingEntry listed;
  ComposeListingEntry(texts, SettingsRecord{}, listed);
  EXPECT_EQ(sample.MainLine, listed.MainLine);
  EXPECT_EQ(ContLines(sample), ContLines(listed));
  EXPECT_EQ(settings, SettingsRecord{});
}

struct OverlapCase {
  const char* name;
  std::function<void(SettingsRecord&)> edit;
  bool accepted;
};

TEST(ComposeSampleEntry, OverlapCheck) {
  const std::vector<OverlapCase> cases = {
      {"left size touching the name",
       [](SettingsRecord& s) {
         s.SizeJust = 'L';
         s.SizeCol = 13;
       },
       true},
      {"left size covering the name's end",
       [](SettingsRecord& s) {
         s.SizeJust = 'L';
         s.SizeCol = 12;
       },
       false},
      {"left size at 1, name at 8",
       [](SettingsRecord& s) {
         s.SizeJust = 'L';
         s.SizeCol = 1;
         s.NameCol = 8;
       },
       true},
      {"left size at 1, name at 7",
       [](SettingsRecord& s) {
         s.SizeJust = 'L';
         s.SizeCol = 1;
         s.NameCol = 7;
       },
       false},
      {"name ending on the margin", [](SettingsRecord& s) { s.NameCol = 68; }, true},
      {"name past the margin", [](SettingsRecord& s) { s.NameCol = 69; }, false},
      {"margin 0", [](SettingsRecord& s) { s.RightMargin = 0; }, false},
      {"negative margin", [](SettingsRecord& s) { s.RightMargin = -4; }, false},
      {"one-line description at 34", [](SettingsRecord& s) { s.ShortDescCol = 34; }, true},
      {"one-line description over the size", [](SettingsRecord& s) { s.ShortDescCol = 20; }, false},
      {"title at 70", [](SettingsRecord& s) { s.TitleCol = 70; }, true},
      {"title at the margin is cut to nothing", [](SettingsRecord& s) { s.TitleCol = 79; }, true},
      {"title beyond the margin", [](SettingsRecord& s) { s.TitleCol = 300; }, true},
      {"title over the date", [](SettingsRecord& s) { s.TitleCol = 31; }, false},
      {"right size reaching before column 1", [](SettingsRecord& s) { s.SizeCol = 6; }, false},
      {"right size starting at column 1",
       [](SettingsRecord& s) {
         s.SizeCol = 7;
         s.NameCol = 8;
       },
       true},
      {"right date reaching before column 1",
       [](SettingsRecord& s) {
         s.DateCol = 7;
         s.NameCol = 0;
       },
       false},
      {"padding space on the name", [](SettingsRecord& s) { s.SizeCol = 18; }, false},
      {"hidden fields never clash",
       [](SettingsRecord& s) {
         s.NameCol = 0;
         s.SizeCol = 0;
         s.DateCol = -1;
         s.TitleCol = 1;
       },
       true},
      {"unknown justification places nothing",
       [](SettingsRecord& s) {
         s.SizeJust = 'X';
         s.SizeCol = 5;
       },
       true},
      {"long description is not checked", [](SettingsRecord& s) { s.LongDescCol = 1; }, true},
  };
  for (const OverlapCase& c : cases) {
    SettingsRecord settings;
    c.edit(settings);
    SettleLayout(settings);  // as the layout screen does before each sample
    ListingEntry entry;
    EXPECT_EQ(ComposeSampleEntry(settings, entry), c.accepted) << c.name;
  }
}

TEST(ComposeSampleEntry, OneLineDescriptionZeroesTitleAndLongDescription) {
  SettingsRecord settings;
  settings.ShortDescCol = 34;
  SettleLayout(settings);
  ListingEntry entry;
  ASSERT_TRUE(ComposeSampleEntry(settings, entry));
  EXPECT_EQ(Cols(entry.MainLine, 34, 79), "QuibbleZOOM is the ONE utility program!" + Spaces(7));
  EXPECT_EQ(settings.TitleCol, 0);
  EXPECT_EQ(settings.LongDescCol, 0);
  EXPECT_EQ(entry.ContCount, 0);
}

// The sample's title may reach the column before the margin; a list made
// with the same layout stops one column earlier.
TEST(ComposeSampleEntry, TitleAtSeventyShowsNineCharacters) {
  SettingsRecord settings;
  settings.TitleCol = 70;
  ListingEntry entry;
  ASSERT_TRUE(ComposeSampleEntry(settings, entry));
  EXPECT_EQ(Cols(entry.MainLine, 70, 79), "QuibbleZO ");
}

TEST(ComposeSampleEntry, BreaksAtSpacesOnly) {
  SettingsRecord settings;
  settings.LongDescCol = 40;
  ListingEntry entry;
  ASSERT_TRUE(ComposeSampleEntry(settings, entry));
  const std::string prefix = Spaces(37) + "| ";
  EXPECT_EQ(
      ContLines(entry),
      (std::vector<std::string>{prefix + "QuibbleZOOM is the BEST utilty ",
                                prefix + "package, possibly the ONLY one you ", prefix + "need!"}));
}

TEST(ComposeSampleEntry, NarrowWrapWidthsEnd) {
  for (int long_col = 68; long_col <= 90; ++long_col) {
    SettingsRecord settings;
    settings.LongDescCol = static_cast<int16_t>(long_col);
    ListingEntry entry;
    ASSERT_TRUE(ComposeSampleEntry(settings, entry)) << long_col;
    ASSERT_GE(entry.ContCount, 1) << long_col;
    ASSERT_LE(entry.ContCount, ListingEntry::kSlots) << long_col;
    // Every character of the description is on some line, in order.
    const std::string prefix = Spaces(long_col - 3) + "| ";
    std::string joined;
    for (const std::string& line : ContLines(entry)) {
      ASSERT_EQ(line.substr(0, prefix.size()), prefix) << long_col;
      joined += line.substr(prefix.size());
    }
    EXPECT_EQ(joined, SampleEntryTexts().LongText) << long_col;
  }
  SettingsRecord settings;
  settings.LongDescCol = 70;  // wrap width 9, below the first word's 11
  ListingEntry entry;
  ASSERT_TRUE(ComposeSampleEntry(settings, entry));
  EXPECT_EQ(entry.ContLines[0], Spaces(67) + "| QuibbleZO");
  EXPECT_EQ(entry.ContLines[1], Spaces(67) + "| OM is ");
}

TEST(ComposeSampleEntry, SampleTextsAreFixed) {
  EntryTexts texts = SampleEntryTexts();
  EXPECT_EQ(texts.NameText, "QBBLZM35.ZIP");
  EXPECT_EQ(texts.SizeText, "654123");
  EXPECT_EQ(texts.DateText, "11-01-94");
  EXPECT_EQ(texts.TitleText, "QuibbleZOOM VERSION 3.5");
  EXPECT_EQ(texts.ShortText, "QuibbleZOOM is the ONE utility program!");
  EXPECT_EQ(texts.LongText,
            "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!");
  // The sample follows no setting: another archive extension changes nothing.
  SettingsRecord settings;
  settings.ArchiveExt = "ARJ";
  ListingEntry entry;
  ASSERT_TRUE(ComposeSampleEntry(settings, entry));
  EXPECT_EQ(Cols(entry.MainLine, 1, 12), "QBBLZM35.ZIP");
}

}  // namespace
}  // namespace zambbs
