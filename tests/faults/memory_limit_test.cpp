// SPDX-License-Identifier: GPL-3.0-or-later
// The program under a limit on its memory (ulimit -v), with settings and
// layout lines of tens of megabytes: a line loads and saves byte for byte
// at about twice its length, a run that cannot get the memory it needs ends
// with the fatal report and status 1 having written nothing, and an abort
// never ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/fakes/run_log.h"
#include "tests/faults/fault_rig.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZAMBBS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAMBBS_ADDRESS_SANITIZER 1
#endif
#endif

namespace zambbs::testing {
namespace {

constexpr size_t kMegabyte = size_t{1} << 20;
constexpr int kRecords = 3;

// AddressSanitizer maps terabytes of shadow memory at the start, which no
// limit on the address space lets it do.
#define SKIP_UNDER_ADDRESS_SANITIZER()                                          \
  do {                                                                          \
    if (kAddressSanitizer) GTEST_SKIP() << "ulimit -v leaves no room for ASan"; \
  } while (false)
#ifdef ZAMBBS_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

ChildSetup Limited(size_t bytes) { return {.address_space = static_cast<rlim_t>(bytes)}; }

// The 39 lists and the two ALLFILES files, with the defaults' extension or
// the default layout's.
std::vector<std::string> ListNames(const std::string& extension = "BBS") {
  std::vector<std::string> names = {"ALLFILES." + extension, "ALLFILES.LST"};
  for (int category = 1; category <= kCategories; ++category) {
    names.push_back(DirCode(category) + "." + extension);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a line or item of 10 MB holds: a text field its own letter over and
// over (a drive and the output folder extra backslashes, so that the lists
// are still written), a number field leading zeros before its value, a flag
// word of the layouts a letter and more.
//
// The limits within which the line or item at 32 MB is read, in MB: 2.5
// times it for text; for a number, whose digits the reader does not keep
// (nor the blanks before it), what a run of the defaults needs.
constexpr size_t kReadsAsText = 80;
constexpr size_t kReadsAsNumber = 24;
// The room the program takes for a run of the defaults, its own code
// included: a whole run with a long line has this on top of its share of
// the line.
constexpr size_t kProgram = 16;
// The limits within which a whole run with the line or item at 32 MB goes
// through both screens, the 39 lists, the ALLFILES listings and the save:
// 2.5 times a text and the program's room; a number only the room. The
// paths made from CdDrive and OutDir are held once more while a file they
// name is open (the catalogue, the list, the combined list and the list it
// copies), but the host's open files keep no copy of a path of megabytes,
// so they stay within the bound of a text.
constexpr size_t kRunsAsText = 80 + kProgram;
constexpr size_t kRunsAsNumber = kProgram;
constexpr size_t kRunsAsCatalogPath = kRunsAsText;
constexpr size_t kRunsAsListPath = kRunsAsText;

// The texts are made one at a time, so that the tests hold none of them
// while the program runs.
struct LongLine {
  const char* name;
  int number;  // from 1, in the file's order
  std::string_view start;
  char fill;
  std::string_view end = "";
  size_t read_within = kReadsAsText;
  size_t run_within = kRunsAsText;
  // False for the list extension, which at this length makes names that no
  // DOS file can have: the run ends with status 1 at the first list.
  bool writes_lists = true;
  size_t megabytes = 10;

  std::string Text() const {
    std::string text(start);
    text.append(megabytes * kMegabyte, fill);
    text += end;
    return text;
  }
};

// Every line of ZAMBBS.DAT at 10 MB.
std::vector<LongLine> LongSettingsLines() {
  constexpr size_t kText = kReadsAsText;
  constexpr size_t kNumber = kReadsAsNumber;
  return {
      {"ListExt", 1, "", 'B', "", kText, kRunsAsText, false},
      {"ContChar", 2, "", '|', "", kText},
      {"BlankBetween", 3, "", '0', "1", kNumber, kRunsAsNumber},
      {"NameCol", 4, "", '0', "1", kNumber, kRunsAsNumber},
      {"SizeCol", 5, "", '0', "21", kNumber, kRunsAsNumber},
      {"DateCol", 6, "", '0', "31", kNumber, kRunsAsNumber},
      {"ShortDescCol", 7, "", '0', "", kNumber, kRunsAsNumber},
      {"TitleCol", 8, "", '0', "34", kNumber, kRunsAsNumber},
      {"LongDescCol", 9, "", ' ', "34", kNumber, kRunsAsNumber},
      {"SizeJust", 10, "", 'R', "", kText},
      {"DateJust", 11, "", 'L', "", kText},
      {"ArchiveExt", 12, "", 'Z', "", kText},
      {"CdDrive", 13, "D:", '\\', "", kText, kRunsAsCatalogPath},
      {"NewOnly", 14, "", '0', "", kNumber, kRunsAsNumber},
      {"OutDir", 15, "C:\\TEMP", '\\', "", kText, kRunsAsListPath},
      {"FlagText", 16, "", 'F', "", kText},
      {"MakeAllFiles", 17, "", '0', "1", kNumber, kRunsAsNumber},
      {"RightMargin", 18, "", '0', "79", kNumber, kRunsAsNumber},
  };
}

// The default layout in the other tools' .CFG form, item by item (from 1).
std::vector<std::string> DefaultLayoutItems() {
  return {"TXT", "|",  "N", "1", "21",       "31",    "0", "34", "34", "R", "R",
          "ZIP", "D:", "N", "N", "C:\\TEMP", "<ZAM>", "N", "N",  "Y",  "79"};
}

std::string LayoutText(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "\r\n";
  return text;
}

// Every item of a .CFG layout at 10 MB.
std::vector<LongLine> LongLayoutItems() {
  constexpr size_t kText = kReadsAsText;
  constexpr size_t kNumber = kReadsAsNumber;
  return {
      {"ListExt", 1, "", 'T', "", kText, kRunsAsText, false},
      {"ContChar", 2, "", '|', "", kText},
      {"BlankBetween", 3, "Y", 'x', "", kText},
      {"NameCol", 4, "", '0', "1", kNumber, kRunsAsNumber},
      {"SizeCol", 5, "", '0', "21", kNumber, kRunsAsNumber},
      {"DateCol", 6, "", '0', "31", kNumber, kRunsAsNumber},
      {"ShortDescCol", 7, "", '0', "", kNumber, kRunsAsNumber},
      {"TitleCol", 8, "", '0', "34", kNumber, kRunsAsNumber},
      {"LongDescCol", 9, "", ' ', "34", kNumber, kRunsAsNumber},
      {"SizeJust", 10, "", 'R', "", kText},
      {"DateJust", 11, "", 'L', "", kText},
      {"ArchiveExt", 12, "", 'Z', "", kText},
      {"CdDrive", 13, "D:", '\\', "", kText, kRunsAsCatalogPath},
      {"NewOnly", 14, "N", 'x', "", kText},
      {"item 15", 15, "", '9', "", kText},
      {"OutDir", 16, "C:\\TEMP", '\\', "", kText, kRunsAsListPath},
      {"FlagText", 17, "", 'F', "", kText},
      {"item 18", 18, "", 'N', "", kText},
      {"item 19", 19, "", 'N', "", kText},
      {"MakeAllFiles", 20, "Y", 'x', "", kText},
      {"RightMargin", 21, "", '0', "79", kNumber, kRunsAsNumber},
  };
}

// A work folder with the disc and the line in its settings, or the item in
// LAYOUT.CFG.
void LaySettingsLine(const TempDir& work, const LongLine& line) {
  LayDisc(work, kRecords);
  work.WriteFile(kSettingsName, SettingsText({{line.number, line.Text()}}));
}
void LayLayoutItem(const TempDir& work, const LongLine& item) {
  std::vector<std::string> items = DefaultLayoutItems();
  items.at(static_cast<size_t>(item.number - 1)) = item.Text();
  LayDisc(work, kRecords);
  work.WriteFile("LAYOUT.CFG", LayoutText(items));
}

// A run that ended by itself with 0 or 1, never by an abort, with the
// report's own start on stderr after a failure, and no line of what it wrote
// to stdout or stderr longer than a message may be: a long value is shown by
// its start.
void ExpectEndedWithoutAbort(const Finished& ran) {
  EXPECT_EQ(ran.Signal(), 0) << ran.Describe();
  EXPECT_TRUE(ran.ExitCode() == 0 || ran.ExitCode() == 1) << ran.Describe();
  if (ran.ExitCode() == 1) {
    EXPECT_EQ(ran.err.rfind("zambbs: ", 0), 0u) << ran.Describe();
  }
  EXPECT_EQ(ran.err.find("terminate"), std::string::npos) << ran.Describe();
  for (const std::string* stream : {&ran.out, &ran.err}) {
    size_t start = 0;
    while (start < stream->size()) {
      const size_t end = std::min(stream->find('\n', start), stream->size());
      EXPECT_LE(end - start, 1200u) << stream->substr(start, 300);
      start = end + 1;
    }
  }
}

// Each line of the settings and each item of a layout at 10 MB, under a
// limit of 64 MB: the run goes on, or ends with the report and status 1.
TEST(MemoryLimits, EveryTenMegabyteSettingsLineRunsOrEndsWithTheReport) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  for (const LongLine& line : LongSettingsLines()) {
    SCOPED_TRACE(line.name);
    TempDir work;
    LaySettingsLine(work, line);
    ExpectEndedWithoutAbort(RunZambbs(work.path(), "\r\r\r", Limited(64 * kMegabyte)));
  }
}

TEST(MemoryLimits, EveryTenMegabyteLayoutItemRunsOrEndsWithTheReport) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  for (const LongLine& item : LongLayoutItems()) {
    SCOPED_TRACE(item.name);
    TempDir work;
    LayLayoutItem(work, item);
    ExpectEndedWithoutAbort(RunZambbs(work.path(), "LAYOUT.CFG\r\r\r", Limited(64 * kMegabyte)));
  }
}

// Reading takes about twice the length of the longest line or item: each
// at 32 MB loads from ZAMBBS.DAT, or comes in from a layout and is shown on
// the layout screen, within the limit of its table row (2.5 times for a
// text), the program itself included; the keys then run out.
TEST(MemoryLimits, EveryLineAndItemIsReadInAboutTwiceItsLength) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  const auto at_32_megabytes = [](LongLine line) {
    line.megabytes = 32;
    return line;
  };
  for (const LongLine& line : LongSettingsLines()) {
    SCOPED_TRACE(std::string("ZAMBBS.DAT ") + line.name);
    TempDir work;
    LaySettingsLine(work, at_32_megabytes(line));
    Finished ran = RunZambbs(work.path(), "", Limited(line.read_within * kMegabyte));
    EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
    EXPECT_EQ(ran.err, "zambbs: Input past end of file\n");
  }
  for (const LongLine& item : LongLayoutItems()) {
    SCOPED_TRACE(std::string("LAYOUT.CFG ") + item.name);
    TempDir work;
    LayLayoutItem(work, at_32_megabytes(item));
    Finished ran = RunZambbs(work.path(), "LAYOUT.CFG\r", Limited(item.read_within * kMegabyte));
    EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
    EXPECT_EQ(ran.err, "zambbs: Input past end of file\n");
  }
}

// A disc of one record, in the first category: with a continuation
// character of 32 MB on each of its continuation lines, its list and
// ALLFILES.BBS are a few hundred MB, not tens of GB.
void LayOneRecordDisc(const TempDir& work) {
  LayDisc(work, kRecords);
  for (int category = 1; category <= kCategories; ++category) {
    const std::string catalogue = work.ReadFile(CatalogFile(category));
    work.WriteFile(CatalogFile(category), category == 1 ? catalogue.substr(0, 550) : "");
  }
}

// What the program's own room is for: a run of the defaults, whole.
TEST(MemoryLimits, TheDefaultsRunWithinTheProgramsOwnRoom) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  TempDir work;
  LayOneRecordDisc(work);
  Finished ran = RunZambbs(work.path(), "\r\r\r", Limited(kProgram * kMegabyte));
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(FolderNames(work, kOutDir), ListNames());
}

// A whole run, not only the read, takes about twice the longest line: each
// line of the settings and each item of a layout at 32 MB runs through the
// layout screen and its sample, the final screen, the 39 lists, the
// ALLFILES listings and the save within the limit of its table row, and
// ends with status 0 having written them all; with the list extension, with
// status 1 and the report, as ever.
void RunsWhole(const LongLine& line, const TempDir& work, std::string_view keys,
               const std::string& extension) {
  Finished ran = RunZambbs(work.path(), keys, Limited(line.run_within * kMegabyte));
  ExpectEndedWithoutAbort(ran);
  if (!line.writes_lists) {
    // It ends as it would with a short name no file can have, not for
    // want of memory: no whole copy of the name is made for the fault.
    EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
    EXPECT_EQ(ran.err.rfind("zambbs: Bad file name: ", 0), 0u) << ran.Describe();
    return;
  }
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(FolderNames(work, kOutDir), ListNames(extension));
}

LongLine At32Megabytes(LongLine line) {
  line.megabytes = 32;
  return line;
}

TEST(MemoryLimits, EverySettingsLineRunsWholeInAboutTwiceItsLength) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  for (const LongLine& line : LongSettingsLines()) {
    SCOPED_TRACE(line.name);
    TempDir work;
    LayOneRecordDisc(work);
    work.WriteFile(kSettingsName, SettingsText({{line.number, At32Megabytes(line).Text()}}));
    RunsWhole(line, work, "\r\r\r", "BBS");
  }
}

TEST(MemoryLimits, EveryLayoutItemRunsWholeInAboutTwiceItsLength) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  for (const LongLine& item : LongLayoutItems()) {
    SCOPED_TRACE(item.name);
    TempDir work;
    LayOneRecordDisc(work);
    std::vector<std::string> items = DefaultLayoutItems();
    items.at(static_cast<size_t>(item.number - 1)) = At32Megabytes(item).Text();
    work.WriteFile("LAYOUT.CFG", LayoutText(items));
    items.clear();
    RunsWhole(item, work, "LAYOUT.CFG\r\r\r", "TXT");
  }
}

TEST(MemoryLimits, ALineLargerThanTheLimitIsOutOfMemoryAndNothingIsWritten) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  TempDir work;
  LayDisc(work, kRecords);
  const std::string settings = SettingsText({{16, std::string(100 * kMegabyte, 'F')}});
  work.WriteFile(kSettingsName, settings);
  Finished ran = RunZambbs(work.path(), "\r\r\r", Limited(64 * kMegabyte));
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, "zambbs: Out of memory\n");
  const std::vector<std::string> rows = SplitLog(ran.out).rows;
  EXPECT_NE(std::find(rows.begin(), rows.end(), "zambbs stopped: Out of memory"), rows.end())
      << ran.out;
  EXPECT_TRUE(work.ReadFile(kSettingsName) == settings) << "the settings file changed";
  EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{});
}

// Reading a line takes about twice its length: 32 MB (just past a step at
// which a string that doubles its room holds twice that, and three times as
// it moves) load within 2.5 times that, the program itself included (the
// keys run out at the prompt that follows). The whole run, whose layout
// screen copies the settings, saves it byte for byte within 3.75 times.
TEST(MemoryLimits, ALongLineLoadsInTwiceItsLengthAndSavesByteForByte) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  const std::string settings = SettingsText({{16, std::string(32 * kMegabyte, 'F')}});
  {
    TempDir work;
    LayDisc(work, kRecords);
    work.WriteFile(kSettingsName, settings);
    Finished ran = RunZambbs(work.path(), "", Limited(80 * kMegabyte));
    EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
    EXPECT_EQ(ran.err, "zambbs: Input past end of file\n");
  }
  TempDir work;
  LayDisc(work, kRecords);
  work.WriteFile(kSettingsName, settings);
  Finished ran = RunZambbs(work.path(), "\r\r\r", Limited(120 * kMegabyte));
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_TRUE(work.ReadFile(kSettingsName) == settings) << "the settings file changed";
  EXPECT_EQ(FolderNames(work, kOutDir), ListNames());
}

// A layout item that only the other tools read, and a flag word, which is
// Y or N or means nothing: 32 MB of either are passed over without being
// kept, under a limit of 24 MB, and the layout comes in as with short ones.
TEST(MemoryLimits, LongLayoutItemsThatMeanNothingAreNotKept) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  // The default layout but for the extension and the blank line between
  // entries (N).
  auto layout = [](const std::string& flag_word, const std::string& ignored) {
    const std::vector<std::string> items = {"TXT",   "|",        flag_word, "1", "21",  "31", "0",
                                            "34",    "34",       "R",       "R", "ZIP", "D:", "N",
                                            ignored, "C:\\TEMP", "<ZAM>",   "N", "N",   "Y",  "79"};
    std::string text;
    for (const std::string& item : items) text += item + "\r\n";
    return text;
  };
  TempDir reference;
  LayDisc(reference, kRecords);
  reference.WriteFile("LAYOUT.CFG", layout("N", "N"));
  ASSERT_EQ(RunZambbs(reference.path(), "LAYOUT.CFG\r\r\r").ExitCode(), 0);

  const std::string long_word = "N" + std::string(32 * kMegabyte, 'x');
  for (const auto& [flag_word, ignored] :
       {std::pair{std::string("N"), long_word}, std::pair{long_word, std::string("N")}}) {
    SCOPED_TRACE(flag_word.size() > 1 ? "long flag word" : "long ignored item");
    TempDir work;
    LayDisc(work, kRecords);
    work.WriteFile("LAYOUT.CFG", layout(flag_word, ignored));
    Finished ran = RunZambbs(work.path(), "LAYOUT.CFG\r\r\r", Limited(24 * kMegabyte));
    EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
    std::string expected = reference.ReadFile(kSettingsName);
    if (flag_word.size() > 1) {
      // A flag word that is neither Y nor N leaves the flag as it was: on.
      const std::string off = "TXT\r\n|\r\n 0 \r\n";
      ASSERT_EQ(expected.rfind(off, 0), 0u) << ::testing::PrintToString(expected.substr(0, 20));
      expected.replace(0, off.size(), "TXT\r\n|\r\n 1 \r\n");
    }
    EXPECT_EQ(work.ReadFile(kSettingsName), expected);
  }
}

// An output folder and a list extension of 10 MB in a million components
// are walked one component at a time, none copied: under 64 MB the folder
// that climbs in and out of C:\TEMP gets the lists, and the names below a
// list (which is no folder) are not found, as DOS has it, rather than
// running out of memory while they are split.
TEST(MemoryLimits, PathsOfAMillionComponentsAreWalkedInTurn) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  auto repeated = [](std::string_view start, std::string_view part) {
    std::string text(start);
    text.reserve(10 * kMegabyte + part.size());
    while (text.size() < 10 * kMegabyte) text += part;
    return text;
  };
  {
    TempDir work;
    LayDisc(work, kRecords);
    work.WriteFile(kSettingsName, SettingsText({{15, repeated("C:\\TEMP", "\\..\\TEMP")}}));
    // Its lists are written; the combined lists, whose writers hold the
    // long path more than once, may find no room for it.
    Finished ran = RunZambbs(work.path(), "\r\r\r", Limited(64 * kMegabyte));
    ExpectEndedWithoutAbort(ran);
    EXPECT_GE(FolderNames(work, kOutDir).size(), static_cast<size_t>(kCategories));
  }
  TempDir work;
  LayDisc(work, kRecords);
  work.WriteFile(kSettingsName, SettingsText({{1, repeated("BBS", "\\a")}}));
  Finished ran = RunZambbs(work.path(), "\r\r\r", Limited(64 * kMegabyte));
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err.rfind("zambbs: Path not found: C:\\TEMP\\" + DirCode(1) + ".BBS\\a\\a", 0), 0u)
      << ran.err.substr(0, 200);
  EXPECT_EQ(FolderNames(work, kOutDir), std::vector<std::string>{});
}

}  // namespace
}  // namespace zambbs::testing
