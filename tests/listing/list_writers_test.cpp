// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/list_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/listing/disc_fixture.h"
#include "tests/listing/entry_text.h"

namespace zambbs {
namespace {

using testing::DiscFixture;
using testing::Line;
using testing::RecordFields;
using testing::RecordsBytes;
using testing::Spaces;

// Keeps row 15 of every screen shown, so the order of the status lines shows
// the order in which the categories were visited.
class StatusTerminal : public testing::FakeTerminal {
 public:
  // One row is stored for each Present call, so the writer has to show the screen exactly once per
  // category for the count of 39 to hold.
  void Present(const Screen& screen) override {
    FakeTerminal::Present(screen);
    status_rows.push_back(screen.RowText(15));
  }
  std::vector<std::string> status_rows;
};

// Runs the writer against the folders of the disc, but with a console of its own on the recording
// terminal, not the one inside DiscFixture. The console is built from the terminal and the disc's
// clock, so both must be declared before it.
class WriteCategoryListsTest : public ::testing::Test {
 protected:
  Status Run() { return WriteCategoryLists(console, disc.files, disc.settings, disc.table); }

  DiscFixture disc;
  StatusTerminal terminal;
  Console console{terminal, disc.clock};
};

const std::string kSampleMain = "QBBLZM35.ZIP" + Spaces(2) + " 654123" + Spaces(2) + "11-01-94" +
                                Spaces(2) + "QuibbleZOOM VERSION 3.5 <ZAM>" + Spaces(17);
// The separator that closes an entry is a line holding one blank, not an empty line.
const std::string kSampleEntry = Line(kSampleMain) +
                                 Line(Spaces(31) + "| QuibbleZOOM is the BEST utilty package, ") +
                                 Line(Spaces(31) + "| possibly the ONLY one you need!") + Line(" ");

// Differs from the sample in what the writer has to decide: it is marked new, its title already
// holds the flag and its long description is empty.
RecordFields SmallRecord() {
  RecordFields fields;
  fields.name = "AB";
  fields.size = 12;
  fields.date = "01-02-03";
  fields.title = "Tool <ZAM>";
  fields.long_desc = "";
  fields.new_flag = 'Y';
  return fields;
}

// The size is padded to seven characters, and the flag is not added a second time. An empty long
// description still gives one continuation line with the bare prefix, followed by the separator.
const std::string kSmallEntry = Line("AB.ZIP" + Spaces(8) + "     12" + Spaces(2) + "01-02-03" +
                                     Spaces(2) + "Tool <ZAM>" + Spaces(36)) +
                                Line(Spaces(31) + "| ") + Line(" ");

TEST_F(WriteCategoryListsTest, ThirtyNineListsInTableOrder) {
  disc.WriteCatalog("Business", RecordsBytes({RecordFields{}, SmallRecord()}));
  ASSERT_TRUE(Run().ok());

  EXPECT_EQ(disc.ReadOutput("Business.BBS"), kSampleEntry + kSmallEntry);
  ASSERT_EQ(terminal.status_rows.size(), 39u);
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const std::string code(disc.table[i].DirCode);
    ASSERT_TRUE(disc.OutputExists(code + ".BBS")) << code;
    // Only category 2 has a catalogue. For the others the missing file is no error: the run
    // succeeds and leaves an empty list.
    if (i != 2) {
      EXPECT_EQ(disc.ReadOutput(code + ".BBS"), "") << code;
    }
    std::string status = "Current category: D:\\BBSVEND\\" + code + ".CAT";
    status.resize(80, ' ');
    EXPECT_EQ(terminal.status_rows[static_cast<size_t>(i - 1)], status) << i;
  }
  EXPECT_EQ(console.screen().CursorRow(), 16);
  EXPECT_EQ(console.screen().CursorCol(), 1);
}

TEST_F(WriteCategoryListsTest, StatusLineBlanksWhatStoodOnRowFifteen) {
  console.PlaceCursor(15, 1);
  console.channel().WriteBytes(std::string(80, '#'));
  ASSERT_TRUE(Run().ok());
  std::string expected = "Current category: D:\\BBSVEND\\Writions.CAT";
  // The status text is filled with blanks to 77 columns, so columns 78 to 80 keep what stood
  // there. The last category of the table is the one left on the row.
  expected.resize(77, ' ');
  expected += "###";
  EXPECT_EQ(console.screen().RowText(15), expected);
}

TEST_F(WriteCategoryListsTest, SeparatorOnlyWithBlankBetweenOneAndALongDescription) {
  struct Case {
    int blank_between;
    int long_col;
    std::string expected;
  };
  const std::string& sample_main = kSampleMain;
  const std::string sample_cont = Line(Spaces(31) + "| QuibbleZOOM is the BEST utilty package, ") +
                                  Line(Spaces(31) + "| possibly the ONLY one you need!");
  // BlankBetween must be exactly 1, and LongDescCol above 0, for the separator to appear. With 2
  // the continuation lines are written without it.
  for (const Case& c :
       {Case{1, 34, Line(sample_main) + sample_cont + Line(" ")},
        Case{0, 34, Line(sample_main) + sample_cont}, Case{2, 34, Line(sample_main) + sample_cont},
        Case{1, 0, Line(sample_main)}, Case{1, -2, Line(sample_main)}}) {
    disc.settings.BlankBetween = static_cast<int16_t>(c.blank_between);
    disc.settings.LongDescCol = static_cast<int16_t>(c.long_col);
    disc.WriteCatalog("Business", RecordsBytes({RecordFields{}}));
    ASSERT_TRUE(Run().ok());
    EXPECT_EQ(disc.ReadOutput("Business.BBS"), c.expected) << c.blank_between << " " << c.long_col;
  }
}

TEST_F(WriteCategoryListsTest, OnlyTenContinuationLinesAreWritten) {
  disc.settings.LongDescCol = 70;  // wrap width 9
  RecordFields fields;
  fields.long_desc = "";
  // Each "abcdefgh " fills the width of 9 exactly, which makes 44 pieces. The writer stops after
  // ten and drops the other 34, then still adds the separator.
  for (int i = 0; i < 44; ++i) fields.long_desc += "abcdefgh ";
  disc.WriteCatalog("Business", RecordsBytes({fields}));
  ASSERT_TRUE(Run().ok());
  const std::string list = disc.ReadOutput("Business.BBS");
  std::string expected = Line(kSampleMain);
  for (int k = 0; k < 10; ++k) expected += Line(Spaces(67) + "| abcdefgh ");
  expected += Line(" ");
  EXPECT_EQ(list, expected);
}

TEST_F(WriteCategoryListsTest, NewOnlyFilter) {
  RecordFields lower;
  lower.new_flag = 'y';
  disc.WriteCatalog("Business", RecordsBytes({RecordFields{}, SmallRecord(), lower}));
  disc.WriteCatalog("Collting", RecordsBytes({RecordFields{}, lower}));

  disc.settings.NewOnly = 1;
  ASSERT_TRUE(Run().ok());
  // Neither the sample nor the record with a lower-case mark counts as new, so only the small one
  // is left. A category whose records are all filtered out still gets its empty list.
  EXPECT_EQ(disc.ReadOutput("Business.BBS"), kSmallEntry);
  EXPECT_EQ(disc.ReadOutput("Collting.BBS"), "");

  // Any value other than 1 turns the filter off, and the second run replaces the lists of the
  // first.
  disc.settings.NewOnly = 2;
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(disc.ReadOutput("Business.BBS"), kSampleEntry + kSmallEntry + kSampleEntry);
}

TEST_F(WriteCategoryListsTest, ListsOfAnEarlierRunAreOverwritten) {
  // The old content is longer than the new list, so a file that was opened without being cut to
  // zero length would keep a tail of x. The second category checks the same for a list that ends
  // up empty.
  disc.WriteOutput("Business.BBS", std::string(5000, 'x'));
  disc.WriteOutput("Collting.BBS", std::string(5000, 'x'));
  disc.WriteCatalog("Business", RecordsBytes({SmallRecord()}));
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(disc.ReadOutput("Business.BBS"), kSmallEntry);
  EXPECT_EQ(disc.ReadOutput("Collting.BBS"), "");
}

TEST_F(WriteCategoryListsTest, LinesAreWrittenByteForByte) {
  RecordFields fields = SmallRecord();
  fields.title = "T\x82t\x94";
  // A tab, 0x1A, which DOS programs often take as the end of a text file, and bytes above 127 must
  // pass through unchanged. The extension keeps its lower case too.
  fields.long_desc = "tab\there \x1a and CP437 \x82";
  disc.settings.ArchiveExt = "arj";
  disc.WriteCatalog("Business", RecordsBytes({fields}));
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(disc.ReadOutput("Business.BBS"),
            Line("AB.arj" + Spaces(8) + "     12" + Spaces(2) + "01-02-03" + Spaces(2) +
                 "T\x82t\x94 <ZAM>" + Spaces(36)) +
                Line(Spaces(31) + "| tab\there \x1a and CP437 \x82") + Line(" "));
}

// One backslash is put between folder and name whatever OutDir ends in. "C:" thus becomes the root
// folder, and a folder stored with a closing backslash gets two.
TEST(CategoryListPath, OutDirAsStored) {
  SettingsRecord settings;
  const CategoryTable table;
  EXPECT_EQ(CategoryListPath(settings, table[2]), "C:\\TEMP\\Business.BBS");
  settings.OutDir = "C:";
  settings.ListExt = "lst";
  EXPECT_EQ(CategoryListPath(settings, table[3]), "C:\\Collting.lst");
  settings.OutDir = "C:\\BBS\\";
  EXPECT_EQ(CategoryListPath(settings, table[1]), "C:\\BBS\\\\ZAM_iles.lst");
}

}  // namespace
}  // namespace zambbs
