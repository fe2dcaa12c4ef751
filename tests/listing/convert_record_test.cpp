// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "listing/catalog.h"
#include "tests/listing/disc_fixture.h"
#include "tests/models/record_model.h"

namespace zambbs {
namespace {

using model::ConvertRecord;
using model::EntryTexts;

using testing::MakeRecord;
using testing::RecordFields;

// Checks how one catalogue record becomes display texts, using the reference model, and which
// records the filter on new files lets through. Most tests change one field of the sample record,
// pass it through Convert with default or altered settings and compare a single text. Convert
// starts from fresh texts on each call, so the test of reused texts calls ConvertRecord directly.
// IsListed works on the raw record and the settings and needs no converted texts.
EntryTexts Convert(const RecordFields& fields, const SettingsRecord& settings = {}) {
  EntryTexts texts;
  ConvertRecord(MakeRecord(fields), settings, texts);
  return texts;
}

TEST(ConvertRecord, SampleRecord) {
  EntryTexts texts = Convert({});
  EXPECT_EQ(texts.NameText, "QBBLZM35.ZIP");
  EXPECT_EQ(texts.SizeText, "654123");
  EXPECT_EQ(texts.DateText, "11-01-94");
  EXPECT_EQ(texts.TitleText, "QuibbleZOOM VERSION 3.5");
  EXPECT_EQ(texts.ShortText, "QuibbleZOOM is the ONE utility program!");
  EXPECT_EQ(texts.LongText,
            "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!");
  EXPECT_FALSE(texts.IsNew);
}

TEST(ConvertRecord, NameText) {
  struct Case {
    std::string name, ext, expected;
  };
  // Blanks inside a name stay, while leading ones go. The dot is written even when one side of it
  // is empty, so "ABC" without an extension gives "ABC." and an empty name gives ".ZIP".
  for (const Case& c : {Case{"ABCDEF35", "ZIP", "ABCDEF35.ZIP"}, Case{"ABC", "ZIP", "ABC.ZIP"},
                        Case{"MY FILE", "ZIP", "MY FILE.ZIP"}, Case{"  LEAD", "ARJ", "LEAD.ARJ"},
                        Case{"ABC", "", "ABC."}, Case{"", "ZIP", ".ZIP"}}) {
    RecordFields fields;
    fields.name = c.name;
    SettingsRecord settings;
    settings.ArchiveExt = c.ext;
    EXPECT_EQ(Convert(fields, settings).NameText, c.expected) << c.name;
  }
}

TEST(ConvertRecord, DateTextKeepsItsEightCharacters) {
  struct Case {
    std::string date, expected;
  };
  // Characters 3 and 6 become dashes whatever stood there, and nothing is parsed as a date.
  // "1/2/3" fills the field as "1/2/3" and three blanks, so the dashes replace the "2" and the
  // first of those blanks: "1/-/3-  ".
  for (const Case& c :
       {Case{"11/01/94", "11-01-94"}, Case{"11-01-94", "11-01-94"}, Case{"11.01.94", "11-01-94"},
        Case{"", "  -  -  "}, Case{"1/2/3", "1/-/3-  "}}) {
    RecordFields fields;
    fields.date = c.date;
    EXPECT_EQ(Convert(fields).DateText, c.expected) << c.date;
  }
}

TEST(ConvertRecord, SizeTextOfOrdinaryValues) {
  struct Case {
    double size;
    std::string expected;
  };
  // No blank is left where a plus sign would stand, and nine digits still come out in full,
  // without an exponent.
  for (const Case& c : {Case{654123, "654123"}, Case{0, "0"}, Case{-5, "-5"}, Case{1, "1"},
                        Case{12345678, "12345678"}, Case{123456789, "123456789"}}) {
    RecordFields fields;
    fields.size = c.size;
    EXPECT_EQ(Convert(fields).SizeText, c.expected) << c.size;
  }
}

// Damaged size fields must still give a short readable text.
TEST(ConvertRecord, SizeTextOfDamagedValues) {
  // The exact text for these values is left open. Only its form is held: something to show, at
  // most 32 characters, and no leading blank.
  const std::vector<double> values = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      1e300,
                                      -1e-300,
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::max()};
  for (double value : values) {
    RecordFields fields;
    fields.size = value;
    const std::string text = Convert(fields).SizeText;
    EXPECT_FALSE(text.empty()) << value;
    EXPECT_LE(text.size(), 32u) << value;
    EXPECT_NE(text.front(), ' ') << value;
  }
}

TEST(ConvertRecord, TextsAreTrimmedOfBlankAndControlBytes) {
  RecordFields fields;
  fields.title = std::string(50, ' ');
  fields.short_desc = "  \t lead";
  // The 0x1A here is not the last byte, since 0x82 follows it and counts as text. Trimming from
  // the right therefore stops at once and 0x1A stays, as does the double blank inside.
  fields.long_desc = std::string("\x01 inner  two \x1a") + "\x82";
  EntryTexts texts = Convert(fields);
  EXPECT_EQ(texts.TitleText, "");
  EXPECT_EQ(texts.ShortText, "lead");
  // A byte of 128 and above is text, so it is kept at the end.
  EXPECT_EQ(texts.LongText, "inner  two \x1a\x82");
}

TEST(ConvertRecord, NewMarkIsAnUpperCaseY) {
  RecordFields fields;
  fields.new_flag = 'Y';
  EXPECT_TRUE(Convert(fields).IsNew);
  fields.new_flag = 'y';
  EXPECT_FALSE(Convert(fields).IsNew);
}

TEST(ConvertRecord, ReusedTextsAreOverwritten) {
  EntryTexts texts;
  RecordFields big;
  big.name = "LONGNAME";
  big.title = std::string(50, 'T');
  big.long_desc = std::string(399, 'L');
  // The first call leaves texts longer than those of the second, so anything appended or left over
  // would show. The 399 characters of the long text must shrink to the 71 of the sample.
  ConvertRecord(MakeRecord(big), SettingsRecord{}, texts);
  ConvertRecord(MakeRecord(RecordFields{}), SettingsRecord{}, texts);
  EXPECT_EQ(texts.NameText, "QBBLZM35.ZIP");
  EXPECT_EQ(texts.TitleText, "QuibbleZOOM VERSION 3.5");
  EXPECT_EQ(texts.LongText.size(), 71u);
}

TEST(IsListed, OnlyNewOnlyOneFiltersAndOnlyOnUpperCaseY) {
  struct Case {
    int new_only;
    char flag;
    bool listed;
  };
  // The filter works only when NewOnly is exactly 1. Other nonzero values, such as 2 and -1, list
  // everything just as 0 does.
  for (const Case& c :
       {Case{0, 'N', true}, Case{0, 'Y', true}, Case{1, 'Y', true}, Case{1, 'y', false},
        Case{1, 'N', false}, Case{1, '\0', false}, Case{2, 'N', true}, Case{-1, 'N', true}}) {
    RecordFields fields;
    fields.new_flag = c.flag;
    SettingsRecord settings;
    settings.NewOnly = static_cast<int16_t>(c.new_only);
    EXPECT_EQ(IsListed(MakeRecord(fields), settings), c.listed) << c.new_only << " " << c.flag;
  }
}

}  // namespace
}  // namespace zambbs
