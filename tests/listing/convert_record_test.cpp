#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "listing/catalog.h"
#include "tests/listing/disc_fixture.h"

namespace zambbs {
namespace {

using testing::MakeRecord;
using testing::RecordSpec;

EntryTexts Convert(const RecordSpec& spec, const SettingsRecord& settings = {}) {
  EntryTexts texts;
  ConvertRecord(MakeRecord(spec), settings, texts);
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
  for (const Case& c : {Case{"ABCDEF35", "ZIP", "ABCDEF35.ZIP"}, Case{"ABC", "ZIP", "ABC.ZIP"},
                        Case{"MY FILE", "ZIP", "MY FILE.ZIP"}, Case{"  LEAD", "ARJ", "LEAD.ARJ"},
                        Case{"ABC", "", "ABC."}, Case{"", "ZIP", ".ZIP"}}) {
    RecordSpec spec;
    spec.name = c.name;
    SettingsRecord settings;
    settings.ArchiveExt = c.ext;
    EXPECT_EQ(Convert(spec, settings).NameText, c.expected) << c.name;
  }
}

TEST(ConvertRecord, DateTextKeepsItsEightCharacters) {
  struct Case {
    std::string date, expected;
  };
  for (const Case& c : {Case{"11/01/94", "11-01-94"}, Case{"11-01-94", "11-01-94"},
                        Case{"11.01.94", "11-01-94"}, Case{"", "  -  -  "},
                        Case{"1/2/3", "1/-/3-  "}}) {
    RecordSpec spec;
    spec.date = c.date;
    EXPECT_EQ(Convert(spec).DateText, c.expected) << c.date;
  }
}

TEST(ConvertRecord, SizeTextOfOrdinaryValues) {
  struct Case {
    double size;
    std::string expected;
  };
  for (const Case& c : {Case{654123, "654123"}, Case{0, "0"}, Case{-5, "-5"}, Case{1, "1"},
                        Case{12345678, "12345678"}, Case{123456789, "123456789"}}) {
    RecordSpec spec;
    spec.size = c.size;
    EXPECT_EQ(Convert(spec).SizeText, c.expected) << c.size;
  }
}

// Damaged size fields must still give a short readable text.
TEST(ConvertRecord, SizeTextOfDamagedValues) {
  const std::vector<double> values = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      1e300,
                                      -1e-300,
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::max()};
  for (double value : values) {
    RecordSpec spec;
    spec.size = value;
    const std::string text = Convert(spec).SizeText;
    EXPECT_FALSE(text.empty()) << value;
    EXPECT_LE(text.size(), 32u) << value;
    EXPECT_NE(text.front(), ' ') << value;
  }
}

TEST(ConvertRecord, TextsAreTrimmedOfBlankAndControlBytes) {
  RecordSpec spec;
  spec.title = std::string(50, ' ');
  spec.short_desc = "  \t lead";
  spec.long_desc = std::string("\x01 inner  two \x1a") + "\x82";
  EntryTexts texts = Convert(spec);
  EXPECT_EQ(texts.TitleText, "");
  EXPECT_EQ(texts.ShortText, "lead");
  // A byte of 128 and above is text, so it is kept at the end.
  EXPECT_EQ(texts.LongText, "inner  two \x1a\x82");
}

TEST(ConvertRecord, NewMarkIsAnUpperCaseY) {
  RecordSpec spec;
  spec.new_flag = 'Y';
  EXPECT_TRUE(Convert(spec).IsNew);
  spec.new_flag = 'y';
  EXPECT_FALSE(Convert(spec).IsNew);
}

TEST(ConvertRecord, ReusedTextsAreOverwritten) {
  EntryTexts texts;
  RecordSpec big;
  big.name = "LONGNAME";
  big.title = std::string(50, 'T');
  big.long_desc = std::string(399, 'L');
  ConvertRecord(MakeRecord(big), SettingsRecord{}, texts);
  ConvertRecord(MakeRecord(RecordSpec{}), SettingsRecord{}, texts);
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
  for (const Case& c : {Case{0, 'N', true}, Case{0, 'Y', true}, Case{1, 'Y', true},
                        Case{1, 'y', false}, Case{1, 'N', false}, Case{1, '\0', false},
                        Case{2, 'N', true}, Case{-1, 'N', true}}) {
    RecordSpec spec;
    spec.new_flag = c.flag;
    SettingsRecord settings;
    settings.NewOnly = static_cast<int16_t>(c.new_only);
    EXPECT_EQ(IsListed(MakeRecord(spec), settings), c.listed) << c.new_only << " " << c.flag;
  }
}

}  // namespace
}  // namespace zambbs
