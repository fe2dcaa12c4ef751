// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a list entry on the reference model (tests/models), which
// composes any texts; record_lines_test.cpp holds the production code,
// ListEntryLines, to the model's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/listing/entry_text.h"
#include "tests/models/entry_model.h"
#include "tests/models/record_model.h"

namespace zambbs {
namespace {

using model::EntryTexts;

using model::ComposeListingEntry;
using model::SampleEntryTexts;
using testing::Cols;
using testing::ContLines;
using testing::Spaces;

// Pins down how the texts of one record are laid out as a main line and its continuation lines.
// Most tests start from the sample texts and the default settings, change a few values and compare
// whole lines or column ranges. ComposeListingEntry also writes the flagged texts back into its
// argument. Compose takes the texts by value, so its callers keep theirs unchanged, and the flag
// test calls ComposeListingEntry itself to see the result. Columns count from 1 throughout.
ListingEntry Compose(EntryTexts texts, const SettingsRecord& settings) {
  ListingEntry entry;
  ComposeListingEntry(texts, settings, entry);
  return entry;
}

// The long description starts in column 34 by default: 31 blanks, the continuation character in
// column 32 and a blank in column 33 come before it.
const std::string kDefaultPrefix = Spaces(31) + "| ";

TEST(ComposeListingEntry, WorkedExampleWithTheDefaultLayout) {
  ListingEntry entry = Compose(SampleEntryTexts(), SettingsRecord{});
  // The size is padded on the left to seven characters and ends in column 21, and the date fills
  // columns 24 to 31. The title with its flag takes 29 characters from column 34, which leaves 17
  // blanks up to the margin at 79.
  EXPECT_EQ(entry.MainLine, "QBBLZM35.ZIP" + Spaces(2) + " 654123" + Spaces(2) + "11-01-94" +
                                Spaces(2) + "QuibbleZOOM VERSION 3.5 <ZAM>" + Spaces(17));
  ASSERT_EQ(entry.MainLine.size(), 79u);
  EXPECT_EQ(ContLines(entry),
            (std::vector<std::string>{kDefaultPrefix + "QuibbleZOOM is the BEST utilty package, ",
                                      kDefaultPrefix + "possibly the ONLY one you need!"}));
  // The 33 characters of the prefix and the 40 of the first piece, whose closing blank is kept.
  EXPECT_EQ(entry.ContLines[0].size(), 73u);
}

// From column 3 to the margin the wrap width is 79 - 3 = 76, enough for the 71 characters of the
// description. No blanks come before the continuation character, so the two seen here are that
// character and the blank after it.
TEST(ComposeListingEntry, RbbsStartFitsTheDescriptionOnOneLineFromColumnThree) {
  SettingsRecord settings;
  settings.LongDescCol = 3;
  settings.ContChar = " ";
  ListingEntry entry = Compose(SampleEntryTexts(), settings);
  EXPECT_EQ(ContLines(entry),
            (std::vector<std::string>{
                "  QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!"}));
}

// The two expected texts are those left in the EntryTexts after composing, not what the lines
// show.
struct FlagCase {
  const char* name;
  std::string title;
  std::string long_text;
  std::string flag;
  int title_col;
  std::string expected_title;
  std::string expected_long;
};

TEST(ComposeListingEntry, FlagRules) {
  // The title is trimmed, then gets a blank and the flag unless it already holds the flag in the
  // same letter case. With TitleCol 0 the long text is flagged too, but in front. An empty flag
  // counts as present in any text that is not empty; an empty text still receives the joining
  // blank, which is why two cases expect " ".
  const std::vector<FlagCase> cases = {
      {"absent", "Foo 1.0", "Bar", "<ZAM>", 34, "Foo 1.0 <ZAM>", "Bar"},
      {"already present", "Foo <ZAM> 1.0", "Bar", "<ZAM>", 34, "Foo <ZAM> 1.0", "Bar"},
      {"other letter case", "Foo <zam>", "Bar", "<ZAM>", 34, "Foo <zam> <ZAM>", "Bar"},
      {"blanks around the title", "  Foo \t", "Bar", "<ZAM>", 34, "Foo <ZAM>", "Bar"},
      {"empty title", "", "Bar", "<ZAM>", 34, " <ZAM>", "Bar"},
      {"empty flag", "Foo", "Bar", "", 34, "Foo", "Bar"},
      {"empty flag and title", "", "Bar", "", 34, " ", "Bar"},
      {"title column 0 flags the long text", "Foo", "Bar", "<ZAM>", 0, "Foo <ZAM>", "<ZAM> Bar"},
      {"title column 0, long text has it", "Foo", "Bar <ZAM>", "<ZAM>", 0, "Foo <ZAM>",
       "Bar <ZAM>"},
      {"title column 0, empty long text", "Foo", "", "<ZAM>", 0, "Foo <ZAM>", "<ZAM> "},
      {"title column 0, empty flag", "Foo", "Bar", "", 0, "Foo", "Bar"},
      {"title column 0, empty flag and long", "Foo", "", "", 0, "Foo", " "},
      {"negative title column", "Foo", "Bar", "<ZAM>", -1, "Foo <ZAM>", "Bar"},
  };
  for (const FlagCase& c : cases) {
    SettingsRecord settings;
    settings.FlagText = c.flag;
    settings.TitleCol = static_cast<int16_t>(c.title_col);
    EntryTexts texts = SampleEntryTexts();
    texts.TitleText = c.title;
    texts.LongText = c.long_text;
    ListingEntry entry;
    // Called directly because Compose would flag its own copy and the changed texts would be lost.
    ComposeListingEntry(texts, settings, entry);
    EXPECT_EQ(texts.TitleText, c.expected_title) << c.name;
    EXPECT_EQ(texts.LongText, c.expected_long) << c.name;
  }
}

// The blank that joins title and flag is written even when the title is empty. It takes column 34
// and pushes the flag to column 35.
TEST(ComposeListingEntry, EmptyTitleStartsTheFlagOneColumnRightOfTitleCol) {
  EntryTexts texts = SampleEntryTexts();
  texts.TitleText = "";
  ListingEntry entry = Compose(texts, SettingsRecord{});
  EXPECT_EQ(Cols(entry.MainLine, 34, 39), " <ZAM>");
}

TEST(ComposeListingEntry, TitleColZeroPutsTheFlagAloneOnAnEmptyDescription) {
  SettingsRecord settings;
  settings.TitleCol = 0;
  EntryTexts texts = SampleEntryTexts();
  texts.LongText = "";
  ListingEntry entry = Compose(texts, settings);
  // Flagging turns the empty text into "<ZAM> ", and wrapping then trims the closing blank.
  // Trimming before flagging would leave that blank in the line.
  EXPECT_EQ(ContLines(entry), (std::vector<std::string>{kDefaultPrefix + "<ZAM>"}));
  EXPECT_EQ(entry.MainLine.find("Quibble"), std::string::npos);
}

// Zero and negative columns both hide the title, but only exactly 0 moves the flag to the long
// description. With -1 the flag is added to a title that is not shown, so it appears nowhere.
TEST(ComposeListingEntry, NegativeTitleColShowsNeitherTitleNorFlag) {
  SettingsRecord settings;
  settings.TitleCol = -1;
  ListingEntry entry = Compose(SampleEntryTexts(), settings);
  EXPECT_EQ(entry.MainLine.find("Quibble"), std::string::npos);
  for (const std::string& line : ContLines(entry)) EXPECT_EQ(line.find("<ZAM>"), std::string::npos);
}

// The lists keep the column before the margin free for the title: it is cut
// one character shorter than the one-line description would be.
TEST(ComposeListingEntry, TitleIsCutOneColumnShortOfTheMargin) {
  EntryTexts texts = SampleEntryTexts();
  texts.TitleText = std::string(44, 'T');  // 50 with the flag
  ListingEntry entry = Compose(texts, SettingsRecord{});
  // The room is 79 - 34 - 1 = 44 characters, columns 34 to 77. The flag is added before the cut,
  // so a long title can push it out entirely, as here.
  EXPECT_EQ(Cols(entry.MainLine, 34, 77), std::string(44, 'T'));
  EXPECT_EQ(Cols(entry.MainLine, 78, 79), "  ");

  SettingsRecord settings;
  settings.TitleCol = 70;
  entry = Compose(SampleEntryTexts(), settings);
  // From column 70 the room is 79 - 70 - 1 = 8 characters.
  EXPECT_EQ(Cols(entry.MainLine, 70, 79), "QuibbleZ  ");
}

TEST(ComposeListingEntry, OneLineDescriptionIsCutAtTheMargin) {
  SettingsRecord settings;
  settings.ShortDescCol = 40;
  settings.TitleCol = 0;
  settings.LongDescCol = 0;
  EntryTexts texts = SampleEntryTexts();
  texts.ShortText = std::string(46, 'S');
  ListingEntry entry = Compose(texts, settings);
  // The room is 79 - 40 = 39 characters, columns 40 to 78, so even here the margin column itself
  // stays blank.
  EXPECT_EQ(Cols(entry.MainLine, 40, 79), std::string(39, 'S') + " ");
  EXPECT_EQ(entry.ContCount, 0);
}

struct FieldCase {
  const char* name;
  int name_col, size_col;
  std::string size_just;
  int date_col;
  std::string date_just;
  std::string size_text;
  std::string expected;  // the main line with the title hidden
};

// Size and date occupy fields of seven and eight characters. "R" puts the last character of the
// field on the given column, "L" the first, and other values, lower case included, hide the field.
// The column is where the text ends or begins, so a field may run off the left edge.
TEST(ComposeListingEntry, NameSizeAndDatePlacement) {
  const std::string name = "QBBLZM35.ZIP";
  // In the case with size column 3, " 654123" would cover columns -3 to 3, and only "123" falls on
  // the line. With size column 12 it covers columns 6 to 12, so its leading blank wipes out the
  // sixth character of the name. This depends on the size being placed after the name.
  const std::vector<FieldCase> cases = {
      {"left size pads after the digits", 1, 14, "L", 31, "R", "654123",
       name + " 654123 " + Spaces(3) + "11-01-94"},
      {"left date", 1, 21, "R", 24, "L", "654123",
       name + Spaces(2) + " 654123" + Spaces(2) + "11-01-94"},
      {"other justification hides the field", 1, 21, "X", 31, "x", "654123", name},
      {"eight-digit size right-justified reaches left", 1, 21, "R", 0, "R", "12345678",
       name + " 12345678"},
      {"eight-digit size left-justified", 1, 13, "L", 0, "R", "12345678", name + "12345678"},
      {"columns before 1 are dropped", 1, 3, "R", 0, "R", "654123", "123" + name.substr(3)},
      {"name past the margin is cut", 75, 0, "R", 0, "R", "654123", Spaces(74) + "QBBLZ"},
      {"later fields overwrite earlier ones", 1, 12, "R", 0, "R", "654123", "QBBLZ 654123"},
  };
  for (const FieldCase& c : cases) {
    SettingsRecord settings;
    settings.NameCol = static_cast<int16_t>(c.name_col);
    settings.SizeCol = static_cast<int16_t>(c.size_col);
    settings.SizeJust = c.size_just;
    settings.DateCol = static_cast<int16_t>(c.date_col);
    settings.DateJust = c.date_just;
    settings.TitleCol = -1;
    EntryTexts texts = SampleEntryTexts();
    texts.SizeText = c.size_text;
    ListingEntry entry = Compose(texts, settings);
    std::string expected = c.expected;
    // The expected texts leave out the closing blanks, but the main line is filled up to the
    // margin.
    expected.resize(79, ' ');
    EXPECT_EQ(entry.MainLine, expected) << c.name;
  }
}

TEST(ComposeListingEntry, MainLineIsAlwaysRightMarginLong) {
  for (int margin : {79, 40, 1, 0, -5}) {
    SettingsRecord settings;
    settings.RightMargin = static_cast<int16_t>(margin);
    ListingEntry entry = Compose(SampleEntryTexts(), settings);
    // A margin of 0 or below gives an empty line instead of a negative length.
    EXPECT_EQ(static_cast<int>(entry.MainLine.size()), std::max(margin, 0)) << margin;

    settings.NameCol = settings.SizeCol = settings.DateCol = settings.TitleCol = 0;
    entry = Compose(SampleEntryTexts(), settings);
    EXPECT_EQ(entry.MainLine, Spaces(std::max(margin, 0))) << margin;
  }
}

// A title needs one column more than a one-line description, so its room runs out one column
// earlier.
TEST(ComposeListingEntry, FieldsWithNoRoomBeforeTheMarginShowNothing) {
  for (int col : {78, 79, 80, 200}) {
    SettingsRecord settings;
    settings.NameCol = settings.SizeCol = settings.DateCol = 0;
    settings.TitleCol = static_cast<int16_t>(col);
    EXPECT_EQ(Compose(SampleEntryTexts(), settings).MainLine, Spaces(79)) << "title " << col;
    settings.TitleCol = 0;
    settings.LongDescCol = 0;
    // Column 78 leaves a title 79 - 78 - 1 = 0 characters, and column 79 leaves a short
    // description 79 - 79 = 0. Adding 1 starts both series at the first column without room.
    settings.ShortDescCol = static_cast<int16_t>(col + 1);
    EXPECT_EQ(Compose(SampleEntryTexts(), settings).MainLine, Spaces(79)) << "short " << col;
  }
}

// A long description wrapped with LongDescCol 34 and RightMargin 79 (W 45)
// unless the case says otherwise.
struct WrapCase {
  const char* name;
  std::string text;
  int long_col;
  std::string cont_char;
  std::vector<std::string> expected;
};

// Text longer than the wrap width is cut after the last break character among its first W
// characters, or after exactly W characters if there is none. Blanks are trimmed once, from the
// whole text, so a piece may end or begin with one.
TEST(ComposeListingEntry, LongDescriptionWrap) {
  const std::string x45(45, 'x');
  const std::string prefix = kDefaultPrefix;
  // In the W + 1 case the first 45 characters hold 40 x, a blank and four x. The cut comes after
  // the blank, and all five x move to the next line. At column 40 the 39th character is the comma,
  // so the blank after it opens the next line.
  const std::vector<WrapCase> cases = {
      {"exactly W characters", x45, 34, "|", {prefix + x45}},
      {"W + 1 characters",
       std::string(40, 'x') + " " + "xxxxx",
       34,
       "|",
       {prefix + std::string(40, 'x') + " ", prefix + "xxxxx"}},
      {"empty text gives the prefix alone", "", 34, "|", {prefix}},
      {"blanks trimmed once, inner doubles kept",
       "  " + std::string(44, 'a') + "  b c ",
       34,
       "|",
       {prefix + std::string(44, 'a') + " ", prefix + " b c"}},
      {"window ending on a break character keeps it",
       SampleEntryTexts().LongText,
       40,
       "|",
       {Spaces(37) + "| QuibbleZOOM is the BEST utilty package,",
        Spaces(37) + "|  possibly the ONLY one you need!"}},
      {"window without a break character is taken whole",
       "ABCDEFGHIJKLMNOPQRST",
       70,
       "|",
       {Spaces(67) + "| ABCDEFGHI", Spaces(67) + "| JKLMNOPQR", Spaces(67) + "| ST"}},
      {"wrap width 0 puts all on one line",
       "one two three",
       79,
       "|",
       {Spaces(76) + "| one two three"}},
      {"wrap width below 0 puts all on one line", "one two", 90, "|", {Spaces(87) + "| one two"}},
      {"column 1 has no leading spaces", "abc", 1, "|", {"| abc"}},
      {"column 2 has no leading spaces", "abc", 2, "|", {"| abc"}},
      {"column 3", "abc", 3, "|", {"| abc"}},
      {"empty continuation character", "abc", 34, "", {Spaces(31) + " abc"}},
      {"two-character continuation character", "abc", 34, "||", {Spaces(31) + "|| abc"}},
  };
  for (const WrapCase& c : cases) {
    SettingsRecord settings;
    settings.LongDescCol = static_cast<int16_t>(c.long_col);
    settings.ContChar = c.cont_char;
    EntryTexts texts = SampleEntryTexts();
    texts.LongText = c.text;
    EXPECT_EQ(ContLines(Compose(texts, settings)), c.expected) << c.name;
  }
}

TEST(ComposeListingEntry, BreakCharacters) {
  // W 6: "aaaa" + c + "bbbbbbbb" breaks after c only when c is a break character.
  const std::string breaks = " *+,-./:;<=>?";
  SettingsRecord settings;
  // The wrap width is 79 - 73 = 6, so the first window is "aaaa", the tested character and one
  // "b".
  settings.LongDescCol = 73;
  const std::string prefix = Spaces(70) + "| ";
  // Covers printable ASCII apart from the blank, which the other wrap cases exercise.
  for (int code = 33; code < 127; ++code) {
    const char c = static_cast<char>(code);
    EntryTexts texts = SampleEntryTexts();
    texts.LongText = std::string("aaaa") + c + "bbbbbbbb";
    ListingEntry entry = Compose(texts, settings);
    ASSERT_GE(entry.ContCount, 1);
    const bool is_break = breaks.find(c) != std::string::npos;
    // Five characters mean the cut came right after the tested character, six that the full window
    // was taken.
    EXPECT_EQ(entry.ContLines[0], prefix + texts.LongText.substr(0, is_break ? 5 : 6)) << c;
  }
}

TEST(ComposeListingEntry, LongDescriptionNoneWhenColumnIsZeroOrBelow) {
  for (int col : {0, -3}) {
    SettingsRecord settings;
    settings.LongDescCol = static_cast<int16_t>(col);
    EXPECT_EQ(Compose(SampleEntryTexts(), settings).ContCount, 0) << col;
  }
}

TEST(ComposeListingEntry, TwelveSlotsTheLastHoldingTheRest) {
  SettingsRecord settings;
  settings.LongDescCol = 75;  // W 4
  EntryTexts texts = SampleEntryTexts();
  texts.LongText = "";
  // The text has 40 * 4 + 3 = 163 characters, far more than twelve pieces of four can hold.
  for (int i = 0; i < 40; ++i) texts.LongText += "abc ";
  texts.LongText += "end";
  ListingEntry entry = Compose(texts, settings);
  ASSERT_EQ(entry.ContCount, ListingEntry::kSlots);
  const std::string prefix = Spaces(72) + "| ";
  EXPECT_EQ(entry.ContLines[0], prefix + "abc ");
  EXPECT_EQ(entry.ContLines[11].substr(0, prefix.size()), prefix);
  // The first eleven slots take 11 * 4 = 44 characters. The last gets the remaining 119 without
  // wrapping, so no text is lost, but the line may run far past the margin.
  EXPECT_EQ(entry.ContLines[11].substr(prefix.size()), texts.LongText.substr(44));
}

TEST(ComposeListingEntry, EachCallStartsAfresh) {
  SettingsRecord settings;
  EntryTexts texts = SampleEntryTexts();
  // Without a break character, 200 characters at width 45 fill five lines, so the second call has
  // four old ones to clear.
  texts.LongText = std::string(200, 'y');
  ListingEntry entry;
  ComposeListingEntry(texts, settings, entry);
  ASSERT_GT(entry.ContCount, 3);
  // The first call left its flag in these texts, so they are built anew before the second.
  texts = SampleEntryTexts();
  texts.NameText = "A.ZIP";
  texts.LongText = "short";
  ComposeListingEntry(texts, settings, entry);
  EXPECT_EQ(entry.ContCount, 1);
  // Slots beyond ContCount must be emptied as well, not just left out of the count.
  for (int k = 1; k < ListingEntry::kSlots; ++k) EXPECT_TRUE(entry.ContLines[k].empty()) << k;
  EXPECT_EQ(Cols(entry.MainLine, 1, 12), "A.ZIP       ");
}

}  // namespace
}  // namespace zambbs
