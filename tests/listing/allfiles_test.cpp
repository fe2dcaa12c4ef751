// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "listing/list_writers.h"
#include "tests/listing/disc_fixture.h"
#include "tests/listing/entry_text.h"

namespace zambbs {
namespace {

using testing::DiscFixture;
using testing::Line;
using testing::RecordBytes;
using testing::RecordFields;
using testing::RecordsBytes;
using testing::Spaces;

// Tests the two files that cover all categories: the report ALLFILES.LST and the combined list
// ALLFILES.BBS. A test writes catalogues into the DiscFixture, may change its settings, calls Run
// and then reads the output files back. Lines splits the report, and BusinessBlocks cuts out the
// records of category 2, which most layout tests use. The line positions rest on two sizes: a
// heading takes four lines, and a record takes six plus those of its description.
const std::string kSeparator = " " + std::string(77, '-') + Spaces(7);

// The lines of a CR LF text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  // A CR LF at the very end adds no empty line: "a\r\n" gives one line. A lone CR or LF stays
  // inside its line.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without CR LF runs to the end of the text; start then lands past the size and
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// GoogleTest builds a new fixture for each test, so catalogues, settings and output files do not
// carry over from one test to the next.
class AllFilesTest : public ::testing::Test {
 protected:
  // The category lists come first because the combined list has to equal their contents joined
  // together.
  Status Run() {
    TRY(WriteCategoryLists(disc.console, disc.files, disc.settings, disc.table));
    return WriteAllFilesListings(disc.console, disc.files, disc.settings, disc.table);
  }
  std::string Report() { return disc.ReadOutput("ALLFILES.LST"); }
  // The record blocks of category 2 (Business), the heading block left out.
  std::vector<std::string> BusinessBlocks() {
    std::vector<std::string> lines = Lines(Report());
    // Category 1 is empty: 4 heading lines; then category 2's 4 heading lines.
    std::vector<std::string> blocks(lines.begin() + 8, lines.end());
    // Searched for anywhere in the line, since the heading is indented. A description holding
    // these words would cut the blocks short.
    const std::string next_heading = "Category: Collecting";
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].find(next_heading) != std::string::npos) {
        blocks.resize(i - 1);
        break;
      }
    }
    return blocks;
  }

  DiscFixture disc;
};

// The head line is 77 wide: name 8, dash with its spaces 5, title 44, gap 2 and mark 18. The mark
// therefore starts at column 59, which later tests use.
TEST_F(AllFilesTest, RecordBlockLineByLine) {
  RecordFields fields;
  fields.new_flag = 'Y';
  disc.WriteCatalog("Business", RecordBytes(fields));
  ASSERT_TRUE(Run().ok());
  const std::vector<std::string> expected = {
      "QBBLZM35  -  " + std::string("QuibbleZOOM VERSION 3.5") + Spaces(21) + "  " +
          "** NEW/UPDATED ** ",
      "     QuibbleZOOM is the BEST utilty package, possibly the ONLY one you ",
      "     need!",
      "",
      "File Date: 11-01-94",
      "File Size: 654123  ",
      "Submittor: Quinn Barlow" + Spaces(18),
      kSeparator,
  };
  EXPECT_EQ(BusinessBlocks(), expected);
  EXPECT_EQ(expected[0].size(), 77u);
  EXPECT_EQ(kSeparator.size(), 85u);
}

TEST_F(AllFilesTest, HeadingsAreCentredInUpperCase) {
  ASSERT_TRUE(Run().ok());
  const std::vector<std::string> lines = Lines(Report());
  // There are 39 categories, and each has its heading even when it has no records.
  ASSERT_EQ(lines.size(), 39u * 4);
  EXPECT_EQ(lines[0], "");
  // The heading is 63 characters long, and (80 - 63) / 2 rounded down gives 8 spaces. The folder
  // is shown in capitals although its code is stored as ZAM_iles.
  EXPECT_EQ(lines[1],
            Spaces(8) + "Category: ZAM Related Files - CD Directory: D:\\BBSVEND\\ZAM_ILES");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], kSeparator);
  // Heading n has its text at index 4 * (n - 1) + 1 when no category has records, so this is
  // category 3.
  EXPECT_EQ(lines[9], Spaces(12) + "Category: Collecting - CD Directory: D:\\BBSVEND\\COLLTING");
  EXPECT_EQ(lines[4 * 38 + 1],
            Spaces(7) + "Category: Writing Applications - CD Directory: D:\\BBSVEND\\WRITIONS");
  // Lines would accept a last line without its end, so the first and last bytes are checked in the
  // raw text.
  EXPECT_EQ(Report().substr(0, 2), "\r\n");
  EXPECT_EQ(Report().substr(Report().size() - 2), "\r\n");
}

TEST_F(AllFilesTest, LowerCaseDriveShownUpperButOpenedAsStored) {
  disc.settings.CdDrive = "d:";
  disc.WriteCatalog("ZAM_iles", RecordBytes({}));
  ASSERT_TRUE(Run().ok());
  const std::vector<std::string> lines = Lines(Report());
  EXPECT_EQ(lines[1],
            Spaces(8) + "Category: ZAM Related Files - CD Directory: D:\\BBSVEND\\ZAM_ILES");
  // The record shows that the catalogue was found and read through the lower case drive.
  EXPECT_EQ(lines[4].substr(0, 8), "QBBLZM35");
}

TEST_F(AllFilesTest, HeadingOfEightyOrMoreCharactersIsNotIndented) {
  disc.settings.CdDrive = "D:\\DEEPFOLDERDEEPFOLDERDEEPFOLDER";
  // Only the folder is needed: a missing catalogue is created empty, but a missing folder is a
  // fault. The heading comes to 85 characters.
  disc.temp.MakeDir("drives/D/DEEPFOLDERDEEPFOLDERDEEPFOLDER/BBSVEND");
  ASSERT_TRUE(Run().ok());
  const std::vector<std::string> lines = Lines(Report());
  EXPECT_EQ(
      lines[5],
      "Category: Business - CD Directory: D:\\DEEPFOLDERDEEPFOLDERDEEPFOLDER\\BBSVEND\\BUSINESS");
}

TEST_F(AllFilesTest, HeadLineFields) {
  RecordFields long_title;
  long_title.title = std::string(45, 'T') + "VWXYZ";
  RecordFields raw;
  // The length is given because a plain literal would end at the first zero byte. Such bytes must
  // reach the report unchanged, neither dropped nor turned into spaces.
  raw.name = std::string("AB\0\0\0\0\0\0", 8);
  raw.submitter = std::string("Sub\0mitter", 10) + std::string(20, '\0');
  disc.WriteCatalog("Business", RecordsBytes({long_title, raw}));
  ASSERT_TRUE(Run().ok());
  std::vector<std::string> lines = BusinessBlocks();
  ASSERT_EQ(lines.size(), 16u);
  // Cut to 44; no flag text in the report; not new: 18 trailing spaces.
  EXPECT_EQ(lines[0], "QBBLZM35  -  " + std::string(44, 'T') + Spaces(20));
  EXPECT_EQ(lines[8].substr(0, 13), std::string("AB\0\0\0\0\0\0  -  ", 13));
  EXPECT_EQ(lines[14], "Submittor: " + std::string("Sub\0mitter", 10) + std::string(20, '\0'));
}

// The expected lines include the indent of five spaces; name is used only in failure messages.
struct WrapCase {
  const char* name;
  std::string long_desc;
  std::vector<std::string> expected;
};

TEST_F(AllFilesTest, DescriptionWrapAtSeventy) {
  const std::string a70(70, 'a');
  // A text longer than 70 is cut after the last space or comma among its first 70 characters, and
  // that character stays at the end of its line. Without one the cut falls at 70, so 150 letters
  // give 70, 70 and 10. The indent is not counted, and an empty description still takes one line.
  const std::vector<WrapCase> cases = {
      {"empty", "", {Spaces(5)}},
      {"exactly 70", a70, {Spaces(5) + a70}},
      {"71 with a space at 70",
       std::string(69, 'a') + " b",
       {Spaces(5) + std::string(69, 'a') + " ", Spaces(5) + "b"}},
      {"breaks after a comma",
       std::string(60, 'a') + "," + std::string(20, 'b'),
       {Spaces(5) + std::string(60, 'a') + ",", Spaces(5) + std::string(20, 'b')}},
      {"no space or comma in the window",
       std::string(150, 'c'),
       {Spaces(5) + std::string(70, 'c'), Spaces(5) + std::string(70, 'c'),
        Spaces(5) + std::string(10, 'c')}},
      {"other break characters of the lists do not count",
       std::string(60, 'a') + "-" + std::string(20, 'b'),
       {Spaces(5) + std::string(60, 'a') + "-" + std::string(9, 'b'),
        Spaces(5) + std::string(11, 'b')}},
      {"double space starts a line with a space",
       std::string(69, 'a') + "  b",
       {Spaces(5) + std::string(69, 'a') + " ", Spaces(5) + " b"}},
  };
  for (const WrapCase& c : cases) {
    RecordFields fields;
    fields.long_desc = c.long_desc;
    disc.WriteCatalog("Business", RecordBytes(fields));
    ASSERT_TRUE(Run().ok()) << c.name;
    std::vector<std::string> lines = BusinessBlocks();
    // Six lines are not description: the head line, and the empty line, date, size, submitter and
    // separator after it.
    ASSERT_EQ(lines.size(), c.expected.size() + 6) << c.name;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 5), c.expected) << c.name;
  }
}

TEST_F(AllFilesTest, SizeAndDateFieldsAreEightWide) {
  RecordFields fields;
  fields.size = 123456789;
  fields.date = "";
  disc.WriteCatalog("Business", RecordBytes(fields));
  ASSERT_TRUE(Run().ok());
  std::vector<std::string> lines = BusinessBlocks();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "File Date:   -  -  ");
  // A size of nine digits loses its last one, so the column keeps its width.
  EXPECT_EQ(lines[5], "File Size: 12345678");
}

TEST_F(AllFilesTest, PartialLastRecordShowsItsZeros) {
  RecordFields fields;
  fields.long_desc = std::string(200, 'd');
  fields.new_flag = 'Y';
  // 300 bytes of the second record: its description ends after 150 bytes,
  // and its new mark is a zero byte.
  disc.WriteCatalog("Business", RecordBytes({}) + RecordBytes(fields).substr(0, 300));
  ASSERT_TRUE(Run().ok());
  std::vector<std::string> lines = BusinessBlocks();
  // The file is 850 bytes, and 850 / 550 = 1.55 rounds to two records. The first takes 8 lines and
  // the second 9, as its 150 remaining letters wrap to 70, 70 and 10.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[8].substr(59), Spaces(18));
  EXPECT_EQ(lines[9], Spaces(5) + std::string(70, 'd'));
  EXPECT_EQ(lines[11], Spaces(5) + std::string(10, 'd'));
}

TEST_F(AllFilesTest, NewOnlyKeepsEveryHeadingBlock) {
  RecordFields fresh;
  fresh.name = "FRESH";
  fresh.new_flag = 'Y';
  disc.WriteCatalog("Business", RecordsBytes({RecordFields{}, fresh, RecordFields{}}));
  disc.WriteCatalog("Collting", RecordsBytes({RecordFields{}}));
  disc.settings.NewOnly = 1;
  ASSERT_TRUE(Run().ok());
  const std::vector<std::string> lines = Lines(Report());
  // All 39 headings stay, and one record block of 8 lines is added.
  ASSERT_EQ(lines.size(), 39u * 4 + 8);
  EXPECT_EQ(lines[8].substr(0, 8), "FRESH   ");
  EXPECT_EQ(lines[8].substr(59), "** NEW/UPDATED ** ");
  EXPECT_EQ(lines[17].find("Category: Collecting"), 12u);
  // Only Business has a new record, so the other lists add nothing to the combined one.
  EXPECT_EQ(disc.ReadOutput("ALLFILES.BBS"), disc.ReadOutput("Business.BBS"));
}

TEST_F(AllFilesTest, CombinedListJoinsTheListsByteForByte) {
  RecordFields ctrl_z;
  // Byte 0x1A marks the end of a text file under DOS; a copy made in text mode could stop there or
  // change the lone CR.
  ctrl_z.long_desc = "before \x1a after, and \r a lone CR";
  disc.WriteCatalog("ZAM_iles", RecordsBytes({RecordFields{}}));
  disc.WriteCatalog("Business", RecordsBytes({ctrl_z, RecordFields{}}));
  disc.WriteCatalog("Windties", RecordsBytes({RecordFields{}, RecordFields{}}));
  ASSERT_TRUE(Run().ok());
  std::string joined;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    joined += disc.ReadOutput(std::string(disc.table[i].DirCode) + ".BBS");
  }
  // Without this the comparison could pass although the byte never reached a category list.
  ASSERT_NE(joined.find('\x1a'), std::string::npos);
  EXPECT_EQ(disc.ReadOutput("ALLFILES.BBS"), joined);
}

TEST_F(AllFilesTest, CombinedListOfAnEarlierRunIsReplaced) {
  // Old text that was not cut off would remain, most plainly in the combined list, which has no
  // headings and is empty without records.
  disc.WriteOutput("ALLFILES.BBS", std::string(10000, 'x'));
  disc.WriteOutput("ALLFILES.LST", std::string(10000, 'x'));
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(disc.ReadOutput("ALLFILES.BBS"), "");
  EXPECT_EQ(Lines(Report()).size(), 39u * 4);
}

TEST_F(AllFilesTest, ListExtLstLetsTheReportReplaceTheCombinedList) {
  // With this extension the combined list is also named ALLFILES.LST. The report is written later
  // and must replace it, not follow it.
  disc.settings.ListExt = "LST";
  disc.WriteCatalog("Business", RecordsBytes({RecordFields{}}));
  ASSERT_TRUE(Run().ok());
  EXPECT_TRUE(disc.OutputExists("Business.LST"));
  EXPECT_EQ(Lines(Report()).size(), 39u * 4 + 8);
  EXPECT_EQ(Report().substr(0, 2), "\r\n");
}

TEST_F(AllFilesTest, StatusLine) {
  ASSERT_TRUE(Run().ok());
  std::string expected = "Creating ALLFILES listings, please wait ... ";
  // The row is read at its full width of 80, so the message is padded with spaces.
  expected.resize(80, ' ');
  EXPECT_EQ(disc.console.screen().RowText(15), expected);
  EXPECT_EQ(disc.terminal.last_presented.RowText(15), expected);
}

}  // namespace
}  // namespace zambbs
