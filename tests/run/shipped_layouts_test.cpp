// SPDX-License-Identifier: GPL-3.0-or-later
// The layout files shipped for the BBS packages: each imports by its name
// at the starting prompt, passes the layout screen, and makes lists from the
// sample disc that the package's list importer reads whole. The importers
// are stood in for by small readers of their known rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_rules.h"
#include "listing/catalog.h"
#include "listing/category_table.h"
#include "listing/list_entry_lines.h"
#include "listing/list_writers.h"
#include "run/foreign_layout.h"
#include "run/settings_file.h"
#include "screens/layout_screen.h"
#include "tests/models/record_model.h"
#include "tests/run/package_readers.h"
#include "tests/run/run_rig.h"
#include "tools/sample_disc/disc_writer.h"

#ifndef ZAMBBS_SOURCE_LAYOUTS
#error "ZAMBBS_SOURCE_LAYOUTS must name the folder of the shipped layout files"
#endif

namespace zambbs::testing {
namespace {

using model::ConvertRecord;
using model::EntryTexts;

struct Package {
  const char* name;
  const char* file;  // in layouts/
  Rules rules;
  SettingsRecord settings;
};

std::vector<Package> Packages() {
  SettingsRecord enigma;
  enigma.ContChar = " ";
  enigma.BlankBetween = 0;
  enigma.LongDescCol = 35;
  SettingsRecord mfreq;
  mfreq.ContChar = " ";
  mfreq.BlankBetween = 0;
  mfreq.LongDescCol = 0;
  SettingsRecord mystic;
  mystic.ContChar = " ";
  mystic.BlankBetween = 0;
  mystic.SizeCol = 0;
  mystic.DateCol = 0;
  mystic.TitleCol = 14;
  mystic.LongDescCol = 14;
  mystic.RightMargin = 64;
  return {
      {"Synchronet", "synchronet.cfg", Rules::kBarContinuation, SettingsRecord{}},
      {"WWIV", "wwiv.cfg", Rules::kBarContinuation, SettingsRecord{}},
      {"Maximus", "maximus.cfg", Rules::kBarContinuation, SettingsRecord{}},
      {"ENiGMA", "enigma.cfg", Rules::kEnigma, enigma},
      {"mfreq", "mfreq.cfg", Rules::kMfreq, mfreq},
      {"Mystic", "mystic.cfg", Rules::kMystic, mystic},
  };
}

// Settings in which every field differs from every shipped file's, so that
// an import that leaves a field alone shows.
SettingsRecord Scrambled() {
  SettingsRecord s;
  s.ListExt = "TXT";
  s.ContChar = "+";
  s.BlankBetween = 2;
  s.NameCol = 5;
  s.SizeCol = 40;
  s.DateCol = 50;
  s.ShortDescCol = 60;
  s.TitleCol = 3;
  s.LongDescCol = 70;
  s.SizeJust = "L";
  s.DateJust = "L";
  s.ArchiveExt = "ARJ";
  s.CdDrive = "Q:";
  s.NewOnly = 1;
  s.OutDir = "C:\\ELSEWHERE";
  s.FlagText = "<NEW>";
  s.MakeAllFiles = 0;
  s.RightMargin = 99;
  return s;
}

struct ImportRig {
  explicit ImportRig(std::filesystem::path shipped)
      : files(rig.dir.path(), {}, std::move(shipped)) {
    rig.console.SetColours(6, 0, 0);
    rig.console.PlaceCursor(16, 1);
  }
  // The answer as the prompt hands it on: upper-cased.
  void Import(std::string_view typed, SettingsRecord& settings) {
    ImportForeignLayout(rig.console, files, settings, UpperAscii(typed));
  }
  RunRig rig;
  host::PosixFileSystem files;
};

TEST(ShippedLayouts, EachImportsByItsNameToItsSettingsAndPassesTheLayoutScreen) {
  for (const Package& package : Packages()) {
    SCOPED_TRACE(package.name);
    ImportRig import(ZAMBBS_SOURCE_LAYOUTS);
    SettingsRecord settings = Scrambled();
    import.Import(package.file, settings);
    EXPECT_EQ(import.rig.terminal.beeps, 0);
    EXPECT_EQ(settings, package.settings);

    // The overlap check would beep, show its error line and reset the layout.
    SettingsRecord drawn = settings;
    DrawColumnLayoutScreen(import.rig.console, drawn);
    EXPECT_EQ(import.rig.terminal.beeps, 0);
    EXPECT_EQ(drawn, package.settings);
    EXPECT_EQ(import.rig.RowText(25), Row(""));
  }
}

TEST(ShippedLayouts, EveryFileInTheFolderIsOneOfThePackages) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(ZAMBBS_SOURCE_LAYOUTS)) {
    if (entry.path().extension() == ".cfg") files.push_back(entry.path().filename().string());
  }
  std::vector<std::string> packages;
  for (const Package& package : Packages()) packages.push_back(package.file);
  std::sort(files.begin(), files.end());
  std::sort(packages.begin(), packages.end());
  EXPECT_EQ(files, packages);
}

// The prompt's answer is a file first; only a bare name that is no file
// reaches the shipped layouts, with or without its ".CFG".
TEST(ShippedLayouts, TheShippedFolderIsAskedOnlyForABareNameThatIsNoFile) {
  TempDir shipped;
  const std::string own_layout =
      "BBS\r\n|\r\nY\r\n1\r\n21\r\n31\r\n0\r\n34\r\n34\r\nR\r\nR\r\n"
      "ZIP\r\nD:\r\nN\r\nN\r\nC:\\TEMP\r\n<ZAM>\r\nN\r\nN\r\nY\r\n77\r\n";
  shipped.WriteFile("own.cfg", own_layout);
  shipped.MakeDir("folder.cfg");
  struct Case {
    const char* typed;
    // A file of that name in the current directory, if any.
    const char* local_bytes;
    bool imported;  // RightMargin 77 from the shipped file
  };
  const Case cases[] = {
      {"own.cfg", nullptr, true},
      {"OWN.CFG", nullptr, true},
      {"own", nullptr, true},
      // A file here wins, even one that is no layout at all.
      {"own.cfg", "not a layout", false},
      {"own", "not a layout", false},
      // A name with a drive or a folder names a file, and nothing else.
      {"C:own.cfg", nullptr, false},
      {"layouts\\own.cfg", nullptr, false},
      {"./own.cfg", nullptr, false},
      {"missing.cfg", nullptr, false},
      {"folder.cfg", nullptr, false},
      {"..", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ImportRig import(shipped.path());
    if (c.local_bytes != nullptr) import.rig.dir.WriteFile(UpperAscii(c.typed), c.local_bytes);
    SettingsRecord settings = Scrambled();
    import.Import(c.typed, settings);
    SettingsRecord expected;
    if (c.imported) expected.RightMargin = 77;
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(import.rig.terminal.beeps, c.imported ? 0 : 1);
  }
  // A host that ships no layouts has none to offer.
  ImportRig without(std::filesystem::path{});
  SettingsRecord settings = Scrambled();
  without.Import("own.cfg", settings);
  EXPECT_EQ(without.rig.terminal.beeps, 1);
}

// The readers themselves, on lists of a line or two: each finds the loss its
// package is known for, and only that.
TEST(PackageReaders, EachFindsWhatItsPackageLoses) {
  const std::string main_line = "A.ZIP            12  01-02-94  Title";
  const std::string cramped = "A.ZIP            12 01-02-94   Title";
  const std::string pad31(31, ' ');
  struct Case {
    Rules rules;
    std::string list;
    size_t faults;
  };
  const Case cases[] = {
      {Rules::kBarContinuation, main_line + "\r\n" + pad31 + "| more\r\n \r\n", 0},
      {Rules::kBarContinuation, main_line + "\r\n" + pad31 + "  more\r\n", 1},
      {Rules::kEnigma, main_line + "\r\n" + std::string(34, ' ') + "more\r\n", 0},
      {Rules::kEnigma, main_line + "\r\n" + std::string(33, ' ') + "more\r\n", 1},
      {Rules::kEnigma, cramped + "\r\n", 1},
      {Rules::kMfreq, main_line + "\r\n" + std::string(33, ' ') + "more\r\n", 0},
      {Rules::kMfreq, main_line + "\r\n" + std::string(34, ' ') + "more\r\n", 1},
      {Rules::kMfreq, main_line + "\r\n \r\n" + std::string(33, ' ') + "more\r\n", 1},
      {Rules::kMystic, "A.ZIP " + std::string(50, 'x') + "\r\n " + std::string(50, 'y') + "\r\n",
       0},
      {Rules::kMystic, "A.ZIP " + std::string(51, 'x') + "\r\n " + std::string(51, 'y') + "\r\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const ReadList read = ReadAsPackage(c.rules, c.list);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].name, "A.ZIP");
    EXPECT_EQ(read.entries[0].faults.size(), c.faults);
  }
}

// Texts compared without their blanks: the importers join and trim lines in
// their own ways, but every other byte must come through.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// What the list must carry for one record, from the record itself: the title
// with its flag, cut as a list cuts it, and the whole long description.
struct Carried {
  std::string title;
  std::string long_text;
};

Carried CarriedText(const EntryTexts& texts, const SettingsRecord& s) {
  Carried carried;
  carried.title = texts.TitleText;
  if (carried.title.find(s.FlagText) == std::string::npos) {
    carried.title = std::string(TrimBlanks(carried.title)) + " " + s.FlagText;
  }
  carried.title.resize(std::min<size_t>(carried.title.size(), s.RightMargin - s.TitleCol - 1));
  if (s.LongDescCol > 0) carried.long_text = texts.LongText;
  return carried;
}

// Records that no layout makes readable: a file name with a blank in it, a
// size of more than seven digits (it runs into the name) or no date. The
// sample disc holds them on purpose.
bool BeyondEveryImporter(const EntryTexts& texts) {
  static const std::regex date(R"([0-9]{2}-[0-9]{2}-[0-9]{2})");
  return texts.NameText.find(' ') != std::string::npos || texts.SizeText.size() > 7 ||
         !std::regex_match(texts.DateText, date);
}

class ShippedLayoutLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    disc_ = new TempDir;
    sample_disc::DiscPlan plan;
    plan.disc = disc_->path();
    ASSERT_EQ(sample_disc::WriteDisc(plan), "");
  }
  static void TearDownTestSuite() {
    delete disc_;
    disc_ = nullptr;
  }
  static TempDir* disc_;
};

TempDir* ShippedLayoutLists::disc_ = nullptr;

TEST_F(ShippedLayoutLists, ListsOfTheSampleDiscFollowEachPackagesRules) {
  const CategoryTable table;
  for (const Package& package : Packages()) {
    SCOPED_TRACE(package.name);
    RunRig rig;
    rig.dir.MakeDir("drives/C/TEMP");
    std::filesystem::create_directory_symlink(disc_->path(), rig.dir.path() / "drives/D");
    ASSERT_TRUE(WriteCategoryLists(rig.console, rig.files, package.settings, table).ok());

    int checked = 0;
    for (int i = 1; i <= CategoryTable::kCount; ++i) {
      const Category& category = table[i];
      SCOPED_TRACE(category.DirCode);
      const std::string list =
          rig.dir.ReadFile("drives/C/TEMP/" + std::string(category.DirCode) + ".BBS");
      const ReadList read = ReadAsPackage(package.rules, list);
      EXPECT_EQ(read.faults, std::vector<std::string>{});

      Result<CatalogFile> catalogue =
          CatalogFile::Open(rig.files, CatalogPath(package.settings, category));
      ASSERT_TRUE(catalogue.ok());
      const int count = catalogue.value().RecordCount().value();
      ASSERT_EQ(read.entries.size(), static_cast<size_t>(count));
      for (int n = 1; n <= count; ++n) {
        Result<const CatalogRecord*> viewed = catalogue.value().View(n);
        ASSERT_TRUE(viewed.ok());
        const CatalogRecord& record = *viewed.value();
        EntryTexts texts;
        ConvertRecord(record, package.settings, texts);
        if (BeyondEveryImporter(texts)) continue;
        const ReadEntry& entry = read.entries[static_cast<size_t>(n - 1)];
        SCOPED_TRACE("record " + std::to_string(n) + " " + texts.NameText);
        EXPECT_EQ(entry.faults, std::vector<std::string>{});
        EXPECT_EQ(entry.name, texts.NameText);
        const Carried carried = CarriedText(texts, package.settings);
        const std::string got = WithoutBlanks(entry.description);
        const std::string title = WithoutBlanks(carried.title);
        const std::string long_text = WithoutBlanks(carried.long_text);
        ASSERT_EQ(got.substr(0, title.size()), title);
        // A list carries ten lines of a description at most.
        if (entry.cont_lines == ListingEntry::kWritten) {
          EXPECT_EQ(long_text.substr(0, got.size() - title.size()), got.substr(title.size()));
        } else {
          EXPECT_EQ(got.substr(title.size()), long_text);
        }
        ++checked;
      }
    }
    // The sample disc's 38 categories of 25 records, less its odd ones.
    EXPECT_GT(checked, 900);
  }
}

}  // namespace
}  // namespace zambbs::testing
