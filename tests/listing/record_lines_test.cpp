// SPDX-License-Identifier: GPL-3.0-or-later
// The production record lines against the reference model (tests/models):
// ListEntryLines, the production, against the model's ConvertRecord,
// composition and entry lines, and ReportBlockLines, the production, against
// the model's ConvertRecord and print templates, byte for byte, on records
// and layouts chosen to reach every rule at its edges and on many more made
// at random.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/text_rules.h"
#include "listing/list_entry_lines.h"
#include "listing/list_writers.h"
#include "listing/record_texts.h"
#include "listing/report_block_lines.h"
#include "listing/word_wrap.h"
#include "tests/fakes/memory_files.h"
#include "tests/listing/disc_fixture.h"
#include "tests/listing/entry_text.h"
#include "tests/models/entry_model.h"
#include "tests/models/record_model.h"

namespace zambbs {
namespace {

using model::ConvertRecord;
using model::EntryTexts;

using testing::MakeRecord;
using testing::RecordFields;

// The model's lines.
std::string ModelEntry(const CatalogRecord& record, const SettingsRecord& settings) {
  LineBlock lines;
  model::AppendListEntry(record, settings, lines);
  return std::string(lines.bytes());
}

std::string ModelBlock(const CatalogRecord& record, const SettingsRecord& settings) {
  LineBlock lines;
  model::AppendReportBlock(record, settings, lines);
  return std::string(lines.bytes());
}

// The production lines of all records, one maker and one block reused
// throughout as the writers reuse them, against the model's lines of each.
void ExpectSameEntries(const std::vector<CatalogRecord>& records, const SettingsRecord& settings,
                       const std::string& layout) {
  ListEntryLines entry(settings);
  LineBlock lines;
  for (size_t i = 0; i < records.size(); ++i) {
    lines.Clear();
    entry.ComposeListingEntry(records[i], lines);
    ASSERT_EQ(std::string(lines.bytes()), ModelEntry(records[i], settings))
        << layout << ", record " << i;
  }
}

std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

void SetSize(CatalogRecord& record, double size) {
  const auto bits = std::bit_cast<uint64_t>(size);
  for (size_t i = 0; i < 8; ++i) record.bytes[16 + i] = static_cast<char>(bits >> (8 * i));
}

// Records that reach the rules at their edges: empty and full fields,
// blanks of every kind at both ends, break characters at the window's
// edges, texts holding the flag, and sizes of every number form.
std::vector<CatalogRecord> EdgeRecords() {
  std::vector<RecordFields> specs;
  specs.push_back(RecordFields{});
  RecordFields empty;
  empty.name = "";
  empty.date = "";
  empty.submitter = "";
  empty.title = "";
  empty.short_desc = "";
  empty.long_desc = "";
  specs.push_back(empty);
  RecordFields full;
  full.name = "ABCDEFGH";
  full.title = Repeat("T", 50);
  full.short_desc = Repeat("s", 46);
  full.long_desc = Repeat("word ", 80);
  full.new_flag = 'Y';
  specs.push_back(full);
  RecordFields blanks;
  blanks.name = " \t AB";
  blanks.title = std::string("\0\x1f title \x01", 10);
  blanks.long_desc = std::string("  \r\n lead and trail \t", 21);
  specs.push_back(blanks);
  RecordFields unbroken;
  unbroken.long_desc = Repeat("x", 399);
  unbroken.title = "Has <ZAM> inside";
  specs.push_back(unbroken);
  RecordFields punctuation;
  punctuation.long_desc = Repeat("a*b+c,d-e.f/g:h;i<j=k>l?m n)o(p!q'r\"s", 10);
  punctuation.title = "<ZAM";
  specs.push_back(punctuation);
  RecordFields flagged;
  flagged.long_desc = "Holds the <ZAM> flag already";
  flagged.title = "<zam> in other case";
  specs.push_back(flagged);
  RecordFields high;
  high.title = "\x80\xff\xe9t\xe9";
  high.long_desc = Repeat("\xb0\xb1\xb2 \xdb", 60);
  specs.push_back(high);
  for (size_t length = 40; length <= 50; ++length) {
    RecordFields at_width;
    at_width.long_desc = Repeat("abcd ", 20).substr(0, length);
    specs.push_back(at_width);
  }

  std::vector<CatalogRecord> records;
  for (const RecordFields& fields : specs) records.push_back(MakeRecord(fields));
  const double sizes[] = {0.0,
                          -0.0,
                          7.0,
                          -12.0,
                          1234567.0,
                          12345678.0,
                          999999999999999.0,
                          1e15,
                          0.5,
                          -2.75,
                          1e300,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::denorm_min()};
  for (double size : sizes) {
    CatalogRecord record = MakeRecord(RecordFields{});
    SetSize(record, size);
    records.push_back(record);
  }
  // A partly present last record reads with zeros in place of the rest.
  CatalogRecord zeros{};
  std::memcpy(zeros.bytes.data(), "ZEROS   01-02-03", 16);
  records.push_back(zeros);
  return records;
}

// Records of random bytes, weighted to blanks, letters and break
// characters so that the trims and the wraps have work to do.
std::vector<CatalogRecord> RandomRecords(std::mt19937& random, int count) {
  static constexpr std::string_view kBytes =
      "     \t\0\x1f\x20,.-/:;<>?*+=aaeeiioonnrrsstt\x80\xff<ZAM>";
  std::vector<CatalogRecord> records;
  for (int i = 0; i < count; ++i) {
    CatalogRecord record;
    for (char& c : record.bytes) c = kBytes[random() % kBytes.size()];
    // A text of some length, then fill, as the catalogues have them.
    const size_t long_end = 150 + random() % 400;
    for (size_t k = long_end; k < 549; ++k) record.bytes[k] = ' ';
    const size_t title_end = 54 + random() % 51;
    for (size_t k = title_end; k < 104; ++k) record.bytes[k] = ' ';
    SetSize(record, random() % 4 == 0 ? std::ldexp(static_cast<double>(random()), -7)
                                      : static_cast<double>(random() % 100000000));
    record.bytes[549] = random() % 2 ? 'Y' : 'N';
    records.push_back(record);
  }
  return records;
}

struct Layout {
  std::string name;
  void (*apply)(SettingsRecord&);
};

const Layout kLayouts[] = {
    {"defaults", [](SettingsRecord&) {}},
    {"RBBS start",
     [](SettingsRecord& s) {
       s.LongDescCol = 3;
       s.ContChar = " ";
     }},
    {"one-line description",
     [](SettingsRecord& s) {
       s.ShortDescCol = 34;
       s.TitleCol = 0;
       s.LongDescCol = 0;
     }},
    {"flag on the long description", [](SettingsRecord& s) { s.TitleCol = 0; }},
    {"negative title column", [](SettingsRecord& s) { s.TitleCol = -4; }},
    {"left justified, separator off",
     [](SettingsRecord& s) {
       s.SizeJust = "L";
       s.DateJust = "L";
       s.BlankBetween = 0;
     }},
    {"unknown justification",
     [](SettingsRecord& s) {
       s.SizeJust = "X";
       s.DateJust = "";
     }},
    {"no margin", [](SettingsRecord& s) { s.RightMargin = 0; }},
    {"negative margin", [](SettingsRecord& s) { s.RightMargin = -7; }},
    {"narrow margin", [](SettingsRecord& s) { s.RightMargin = 20; }},
    {"wide margin", [](SettingsRecord& s) { s.RightMargin = 300; }},
    {"long description at column 1", [](SettingsRecord& s) { s.LongDescCol = 1; }},
    {"long description at column 2", [](SettingsRecord& s) { s.LongDescCol = 2; }},
    {"no wrap width", [](SettingsRecord& s) { s.LongDescCol = 79; }},
    {"negative wrap width", [](SettingsRecord& s) { s.LongDescCol = 120; }},
    {"one column wraps",
     [](SettingsRecord& s) {
       s.LongDescCol = 78;
       s.TitleCol = 0;
     }},
    {"empty and long continuation marks",
     [](SettingsRecord& s) {
       s.ContChar = "";
       s.LongDescCol = 10;
     }},
    {"two-byte mark", [](SettingsRecord& s) { s.ContChar = "##"; }},
    {"empty flag", [](SettingsRecord& s) { s.FlagText = ""; }},
    {"empty flag on the long description",
     [](SettingsRecord& s) {
       s.FlagText = "";
       s.TitleCol = 0;
     }},
    {"blanks around the flag",
     [](SettingsRecord& s) {
       s.FlagText = " \t<Z> \x01";
       s.TitleCol = 0;
     }},
    {"flag of blanks only",
     [](SettingsRecord& s) {
       s.FlagText = "   ";
       s.TitleCol = 0;
     }},
    {"long flag on the long description",
     [](SettingsRecord& s) {
       s.FlagText = Repeat("<flag text> ", 200);
       s.TitleCol = 0;
     }},
    {"long flag, no wrap width",
     [](SettingsRecord& s) {
       s.FlagText = Repeat("<flag> ", 100);
       s.TitleCol = 0;
       s.LongDescCol = 90;
     }},
    {"long flag on the title", [](SettingsRecord& s) { s.FlagText = Repeat("F", 500); }},
    {"fields outside the line",
     [](SettingsRecord& s) {
       s.NameCol = 75;
       s.SizeCol = 3;
       s.DateCol = 200;
       s.ArchiveExt = Repeat("E", 90);
     }},
    {"fields hidden",
     [](SettingsRecord& s) {
       s.NameCol = 0;
       s.SizeCol = -1;
       s.DateCol = 0;
       s.TitleCol = 0;
       s.LongDescCol = 0;
     }},
    {"everything overlapping",
     [](SettingsRecord& s) {
       s.NameCol = 5;
       s.SizeCol = 8;
       s.DateCol = 10;
       s.ShortDescCol = 6;
       s.TitleCol = 4;
       s.LongDescCol = 5;
     }},
    {"title at the margin", [](SettingsRecord& s) { s.TitleCol = 79; }},
    {"one-line description past the margin",
     [](SettingsRecord& s) {
       s.ShortDescCol = 85;
       s.TitleCol = 0;
       s.LongDescCol = 0;
     }},
    {"separator flag not 1", [](SettingsRecord& s) { s.BlankBetween = 2; }},
};

TEST(ListEntryLines, SameBytesAsTheModelEntryOnEveryLayout) {
  std::mt19937 random(15);
  std::vector<CatalogRecord> records = EdgeRecords();
  for (const CatalogRecord& record : RandomRecords(random, 60)) records.push_back(record);
  for (const Layout& layout : kLayouts) {
    SettingsRecord settings;
    layout.apply(settings);
    ExpectSameEntries(records, settings, layout.name);
  }
}

// Layouts made at random, most of them far from anything the layout screen
// lets through, on random records.
TEST(ListEntryLines, SameBytesAsTheModelEntryOnRandomLayouts) {
  std::mt19937 random(1994);
  for (int round = 0; round < 400; ++round) {
    const SettingsRecord settings = testing::RandomLayout(random);
    ExpectSameEntries(RandomRecords(random, 4), settings, "random layout " + std::to_string(round));
  }
}

// Only the shown part of a flag is ever copied, so a flag of a megabyte that
// goes in front of every long description still gives the model's bytes.
TEST(ListEntryLines, MegabyteFlagGivesTheModelBytes) {
  SettingsRecord settings;
  settings.FlagText = Repeat("<flag> ", 150000);
  settings.TitleCol = 0;
  std::vector<CatalogRecord> records = EdgeRecords();
  records.resize(4);
  ExpectSameEntries(records, settings, "megabyte flag");
}

// A continuation character of a write piece or more stays in the settings
// and goes into each continuation line by parts, one short of the piece is
// joined into the prefix once: both give the model's bytes, in a block of
// their own and through a list's channel, which hands each long line down
// before the next.
TEST(ListEntryLines, LongContinuationCharactersGiveTheModelBytes) {
  std::vector<CatalogRecord> records = EdgeRecords();
  records.resize(6);
  for (const size_t size : {kWritePiece - 1, kWritePiece, 3 * kWritePiece}) {
    SettingsRecord settings;
    settings.ContChar = std::string(size, '|');
    ExpectSameEntries(records, settings, "continuation character of " + std::to_string(size));
    std::string expected;
    for (const CatalogRecord& record : records) expected += ModelEntry(record, settings);
    testing::OutputLog log;
    LineBlock block;
    {
      FileChannel list(testing::MemoryOutput(log), block);
      ListEntryLines entry(settings);
      for (const CatalogRecord& record : records) {
        entry.ComposeListingEntry(record, list.lines());
        list.LinesAdded();
      }
      ASSERT_TRUE(list.Close().ok());
    }
    EXPECT_TRUE(log.bytes == expected) << size;
  }
}

TEST(ReportBlockLines, SameBytesAsTheModelBlock) {
  std::mt19937 random(77);
  std::vector<CatalogRecord> records = EdgeRecords();
  for (const CatalogRecord& record : RandomRecords(random, 300)) records.push_back(record);
  // The report ignores the layout; settings only reach it through
  // ConvertRecord's name, which the report does not show.
  SettingsRecord settings;
  settings.ArchiveExt = "LONGER";
  ReportBlockLines block;
  LineBlock lines;
  for (size_t i = 0; i < records.size(); ++i) {
    lines.Clear();
    block.Append(records[i], lines);
    ASSERT_EQ(std::string(lines.bytes()), ModelBlock(records[i], settings)) << "record " << i;
  }
}

// Through the writers and the host's files: a list and a report long enough
// to cross the output buffer's end many times, where the lines of a record
// are laid out in the buffer while it has room and gathered beside it where
// it has not, and a layout so wide that no record's lines ever fit the room,
// are the model's lines of their records, byte for byte.
TEST(RecordLines, WrittenListsAndReportAreTheModelLines) {
  std::mt19937 random(256);
  for (int16_t margin : {int16_t{79}, int16_t{32767}}) {
    // 1.2 MB of lists either way.
    const std::vector<CatalogRecord> records = RandomRecords(random, margin == 79 ? 3000 : 40);
    std::string catalogue;
    for (const CatalogRecord& record : records) {
      catalogue.append(record.bytes.data(), record.bytes.size());
    }
    testing::DiscFixture disc;
    disc.settings.RightMargin = margin;
    disc.settings.LongDescCol = margin == 79 ? int16_t{34} : int16_t{10};
    disc.WriteCatalog("Business", catalogue);
    ASSERT_TRUE(WriteCategoryLists(disc.console, disc.files, disc.settings, disc.table).ok());
    ASSERT_TRUE(WriteAllFilesListings(disc.console, disc.files, disc.settings, disc.table).ok());
    std::string list;
    std::string blocks;
    for (const CatalogRecord& record : records) {
      list += ModelEntry(record, disc.settings);
      blocks += ModelBlock(record, disc.settings);
    }
    EXPECT_TRUE(disc.ReadOutput("Business.BBS") == list) << "margin " << margin;
    EXPECT_NE(disc.ReadOutput("ALLFILES.LST").find(blocks), std::string::npos)
        << "margin " << margin;
  }
}

// The last break character of a window, found sixteen bytes at a time (the
// production) and byte by byte (EndOfLastBreakPlain), is the one a search for
// the model's own break characters finds: every byte value at every place of
// windows of every width up to a few blocks, the other bytes text or breaks.
template <typename Breaks>
void ExpectBreakSearchFinds(const char* name, std::string_view breaks) {
  auto model_search = [breaks](const std::string& window) -> size_t {
    for (size_t end = window.size(); end > 0; --end) {
      if (breaks.find(window[end - 1]) != std::string_view::npos) return end;
    }
    return 0;
  };
  for (size_t width = 0; width <= 70; ++width) {
    for (size_t at = 0; at < std::max<size_t>(width, 1); ++at) {
      for (int value = 0; value < 256; ++value) {
        for (char other : {'x', '\x80'}) {
          std::string window(width, other);
          if (at < width) window[at] = static_cast<char>(value);
          const size_t expected = model_search(window);
          ASSERT_EQ(word_wrap::EndOfLastBreak<Breaks>(window.data(), width), expected)
              << name << " width " << width << " byte " << value << " at " << at;
          ASSERT_EQ(word_wrap::EndOfLastBreakPlain<Breaks>(window.data(), width), expected)
              << name << " width " << width << " byte " << value << " at " << at;
        }
      }
    }
  }
  // A break before the last blocks, all the others text.
  std::string window(200, 'y');
  for (size_t at = 0; at < window.size(); ++at) {
    window[at] = ' ';
    ASSERT_EQ(word_wrap::EndOfLastBreak<Breaks>(window.data(), window.size()), at + 1)
        << name << " at " << at;
    window[at] = 'y';
  }
}

TEST(BreakSearch, FindsTheByteByByteBreak) {
  ExpectBreakSearchFinds<word_wrap::ListingBreaks>("listing", " *+,-./:;<=>?");
  ExpectBreakSearchFinds<word_wrap::ReportBreaks>("report", " ,");
  ExpectBreakSearchFinds<word_wrap::SampleBreaks>("sample", " ");
  // The lists', the report's and the sample's own sets.
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const std::string_view listing = " *+,-./:;<=>?";
    EXPECT_EQ(word_wrap::IsBreak<word_wrap::ListingBreaks>(c),
              listing.find(c) != std::string_view::npos)
        << value;
    EXPECT_EQ(word_wrap::IsBreak<word_wrap::ReportBreaks>(c), c == ' ' || c == ',') << value;
    EXPECT_EQ(word_wrap::IsBreak<word_wrap::SampleBreaks>(c), c == ' ') << value;
  }
}

// The size text of the production lines is the model's, trimmed DoubleText,
// on both sides of its whole-number shortcut and for values without one.
TEST(SizeText, TheTrimmedDoubleText) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                654123.0,
                                9999999.0,
                                10000000.0,
                                999999999999999.0,
                                -999999999999999.0,
                                1e15,
                                -1e15,
                                1e16,
                                4294967296.0,
                                9007199254740993.0,
                                0.5,
                                -0.25,
                                12.125,
                                1e-300,
                                1e300,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(7);
  for (int i = 0; i < 3000; ++i) {
    values.push_back(std::bit_cast<double>(random()));
    values.push_back(static_cast<double>(random() % 2000000000) - 1e9);
    values.push_back(static_cast<double>(random() >> 12) / 4);
  }
  record_texts::SizeText size;
  for (double value : values) {
    const std::string_view text = size.Of(value);
    ASSERT_EQ(std::string(text), std::string(TrimBlanks(DoubleText(value)))) << "value " << value;
  }
}

}  // namespace
}  // namespace zambbs
