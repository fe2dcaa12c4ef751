// SPDX-License-Identifier: GPL-3.0-or-later
// The layout screen's sample as the production code (listing/list_entry_lines.h)
// composes it, on its own rules and against the reference model
// (tests/models), which is the plain composition of the same texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/list_entry_lines.h"
#include "tests/listing/entry_text.h"
#include "tests/models/entry_model.h"
#include "tests/models/record_model.h"

namespace zambbs {
namespace {

using model::EntryTexts;

using testing::Cols;
using testing::ContLines;
using testing::Spaces;

TEST(ComposeSampleEntry, DefaultLayoutGivesTheWorkedExample) {
  SettingsRecord settings;
  ListingEntry sample;
  ASSERT_TRUE(ComposeSampleEntry(settings, sample));
  EntryTexts texts = model::SampleEntryTexts();
  ListingEntry listed;
  model::ComposeListingEntry(texts, SettingsRecord{}, listed);
  EXPECT_EQ(sample.MainLine, listed.MainLine);
  EXPECT_EQ(ContLines(sample), ContLines(listed));
  EXPECT_EQ(settings, SettingsRecord{});
}

// One edit to a default record and the result ComposeSampleEntry should return for it; name is
// printed when the two differ.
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
  // Columns 34 to 79 are 46 wide; the 39 characters of the description leave 7 blanks.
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
  // Ten columns are read: nine title characters in 70 to 78, then a blank on the margin.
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
    ListingEntry model;
    ASSERT_TRUE(model::ComposeSampleEntry(settings, model)) << long_col;
    ASSERT_GE(model.ContCount, 1) << long_col;
    ASSERT_LE(model.ContCount, ListingEntry::kSlots) << long_col;
    // Every character of the description is on some line of the model's
    // twelve, in order; the screen shows the first ten of them.
    const std::string prefix = Spaces(long_col - 3) + "| ";
    std::string joined;
    for (const std::string& line : ContLines(model)) {
      ASSERT_EQ(line.substr(0, prefix.size()), prefix) << long_col;
      joined += line.substr(prefix.size());
    }
    EXPECT_EQ(joined, model::SampleEntryTexts().LongText) << long_col;
    ListingEntry shown;
    ASSERT_TRUE(ComposeSampleEntry(settings, shown)) << long_col;
    const std::vector<std::string> model_lines = ContLines(model);
    EXPECT_EQ(ContLines(shown),
              std::vector<std::string>(
                  model_lines.begin(),
                  model_lines.begin() + std::min(model.ContCount, ListingEntry::kWritten)))
        << long_col;
  }
  SettingsRecord settings;
  settings.LongDescCol = 70;  // wrap width 9, below the first word's 11
  ListingEntry entry;
  ASSERT_TRUE(ComposeSampleEntry(settings, entry));
  EXPECT_EQ(entry.ContLines[0], Spaces(67) + "| QuibbleZO");
  EXPECT_EQ(entry.ContLines[1], Spaces(67) + "| OM is ");
}

TEST(ComposeSampleEntry, SampleTextsAreFixed) {
  EntryTexts texts = model::SampleEntryTexts();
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

// The production sample against the model's on layouts made at random and
// settled as the screen settles them: the same verdict of the overlap check
// and, where it passes, the same main line and the same written lines.
TEST(ComposeSampleEntry, SameAsTheModelOnRandomLayouts) {
  std::mt19937 random(2027);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    SettingsRecord settings = testing::RandomLayout(random);
    // A third keep the default columns and margin, which mostly pass the
    // check, with the rest of their random layout.
    if (round % 3 == 0) {
      const SettingsRecord drawn = settings;
      ResetLayout(settings);
      settings.LongDescCol = drawn.LongDescCol;
      settings.ContChar = drawn.ContChar;
      settings.SizeJust = drawn.SizeJust;
      settings.DateJust = drawn.DateJust;
    }
    SettleLayout(settings);
    ListingEntry production;
    ListingEntry model;
    const bool passed = ComposeSampleEntry(settings, production);
    ASSERT_EQ(passed, model::ComposeSampleEntry(settings, model)) << "round " << round;
    // The screen's way, a line at a time, gives the same lines, and none
    // when the check fails.
    std::vector<std::string> lines;
    const bool shown =
        ComposeSampleLines(settings, [&lines](std::span<const std::string_view> parts) {
          lines.emplace_back();
          for (std::string_view part : parts) lines.back() += part;
        });
    ASSERT_EQ(shown, passed) << "round " << round;
    if (!passed) {
      ASSERT_TRUE(lines.empty()) << "round " << round;
      continue;
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(1 + production.ContCount)) << "round " << round;
    ASSERT_EQ(lines[0], production.MainLine) << "round " << round;
    for (int k = 0; k < production.ContCount; ++k) {
      ASSERT_EQ(lines[static_cast<size_t>(k) + 1], production.ContLines[k]) << "round " << round;
    }
    ++accepted;
    ASSERT_EQ(production.MainLine, model.MainLine) << "round " << round;
    const int written = std::min(model.ContCount, ListingEntry::kWritten);
    ASSERT_EQ(production.ContCount, written) << "round " << round;
    for (int k = 0; k < ListingEntry::kSlots; ++k) {
      ASSERT_EQ(production.ContLines[k], k < written ? model.ContLines[k] : "")
          << "round " << round << ", line " << k;
    }
  }
  EXPECT_GT(accepted, 300);
}

}  // namespace
}  // namespace zambbs
