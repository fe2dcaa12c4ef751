// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/foreign_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/settings_file.h"
#include "tests/fakes/settings_records.h"
#include "tests/run/run_rig.h"

namespace zambbs::testing {
namespace {

// The 21 items of a layout file as the other tools write them, and the record
// they give: every field away from its default, three of them otherwise than
// in EveryFieldChanged(). Items 15, 18 and 19 hold a number, a word
// and a quoted text with a comma: none of them reaches a field.
std::vector<std::string> Items() {
  return {"TXT",   "+",   "N",       "2",   "16", "26", "36", "0",
          "0",     "L",   "X",       "ARJ", "F:", "Y",  "12", "C:\\BBS\\LISTS",
          "<NEW>", "any", "\"7,8\"", "N",   "78"};
}

SettingsRecord Imported() {
  SettingsRecord s = EveryFieldChanged();
  s.NameCol = 2;
  s.DateJust = "X";
  s.OutDir = "C:\\BBS\\LISTS";
  return s;
}

std::string OnePerLine(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "\r\n";
  return text;
}

std::string AllOnOneLine(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text + "\r\n";
}

// Imports the file text starting from the given settings; the cursor stands
// on row 16, below where the prompt would be.
struct ImportRun {
  ImportRun(const std::string& bytes, SettingsRecord start, const std::string& path = "LAYOUT.CFG")
      : settings(std::move(start)) {
    rig.dir.WriteFile("LAYOUT.CFG", bytes);
    rig.console.SetColours(6, 0, 0);
    rig.console.PlaceCursor(16, 1);
    ImportForeignLayout(rig.console, rig.files, settings, path);
  }
  RunRig rig;
  SettingsRecord settings;
};

TEST(ImportForeignLayout, ReadsItemsOnePerLineOnOneLineOrMixed) {
  std::vector<std::string> items = Items();
  std::vector<std::string> head(items.begin(), items.begin() + 9);
  std::vector<std::string> tail(items.begin() + 9, items.end());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"one per line", OnePerLine(items)},
      {"all on one line", AllOnOneLine(items)},
      {"mixed", AllOnOneLine(head) + OnePerLine(tail)},
      {"blanks around the items",
       "  TXT  ,  +  ,N\r\n 2 , 16 ,26\r\n36\r\n0,0\r\n" + OnePerLine(tail)},
      {"items past the 21st", OnePerLine(items) + "99\r\nmore\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportRun run(c.bytes, SettingsRecord{});
    EXPECT_EQ(run.settings, Imported());
    EXPECT_EQ(run.rig.terminal.beeps, 0);
    EXPECT_EQ(run.rig.RowText(16), Row(""));
  }
}

TEST(ImportForeignLayout, QuotedItemKeepsBlanksAndCommas) {
  struct Case {
    const char* item;
    const char* cont_char;
  };
  const Case cases[] = {{"\" \"", " "}, {"\" , \"", " , "}, {"\"\"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::vector<std::string> items = Items();
    items[1] = c.item;
    ImportRun run(OnePerLine(items), SettingsRecord{});
    SettingsRecord expected = Imported();
    expected.ContChar = c.cont_char;
    EXPECT_EQ(run.settings, expected);
  }
}

// The flags take only the exact words Y and N; anything else leaves the
// value that stood before, here a 2 loaded from a settings file.
TEST(ImportForeignLayout, FlagsTakeOnlyExactYAndN) {
  struct Case {
    const char* word;
    int16_t flag;
  };
  const Case cases[] = {{"Y", 1}, {"N", 0}, {"y", 2}, {"n", 2}, {"YES", 2}, {"1", 2}, {"\"\"", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<std::string> items = Items();
    items[2] = items[13] = items[19] = c.word;
    SettingsRecord start;
    start.BlankBetween = start.NewOnly = start.MakeAllFiles = 2;
    ImportRun run(OnePerLine(items), start);
    EXPECT_EQ(run.settings.BlankBetween, c.flag);
    EXPECT_EQ(run.settings.NewOnly, c.flag);
    EXPECT_EQ(run.settings.MakeAllFiles, c.flag);
  }
}

TEST(ImportForeignLayout, StoresTextItemsAsWritten) {
  std::vector<std::string> items = Items();
  items[9] = "left";    // SizeJust: not limited to L and R
  items[12] = "E";      // a bare drive letter gets no colon
  items[16] = "<zam>";  // no upper-casing
  ImportRun run(OnePerLine(items), SettingsRecord{});
  EXPECT_EQ(run.settings.SizeJust, "left");
  EXPECT_EQ(run.settings.CdDrive, "E");
  EXPECT_EQ(run.settings.FlagText, "<zam>");
}

// Whatever the fault, the user hears a beep, reads two lines at the cursor,
// and every field is back at its default, even those the settings file had
// loaded and those the file had already set.
TEST(ImportForeignLayout, AnyFaultResetsEveryFieldAndSaysSo) {
  std::vector<std::string> items = Items();
  std::vector<std::string> ten(items.begin(), items.begin() + 10);
  std::vector<std::string> overflow = items;
  overflow[20] = "32768";
  struct Case {
    const char* name;
    std::string bytes;
    std::string path;
  };
  const Case cases[] = {
      {"missing file", "", "NOFILE.CFG"},
      {"missing folder", "", "C:\\NODIR\\LAYOUT.CFG"},
      {"a folder", "", "DRIVES"},
      {"ten items", OnePerLine(ten), "LAYOUT.CFG"},
      {"twenty items", OnePerLine(std::vector<std::string>(items.begin(), items.end() - 1)),
       "LAYOUT.CFG"},
      {"empty file", "", "LAYOUT.CFG"},
      {"integer item past 16 bits", OnePerLine(overflow), "LAYOUT.CFG"},
      {"Ctrl-Z before item 21", OnePerLine(ten) + "\x1a" + OnePerLine(items), "LAYOUT.CFG"},
  };
  SettingsRecord loaded;
  loaded.NameCol = 5;
  loaded.OutDir = "C:\\OTHER";
  loaded.MakeAllFiles = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRig rig;
    rig.dir.MakeDir("drives");
    rig.dir.WriteFile("LAYOUT.CFG", c.bytes);
    rig.console.SetColours(6, 0, 0);
    rig.console.PlaceCursor(16, 1);
    SettingsRecord settings = loaded;
    ImportForeignLayout(rig.console, rig.files, settings, c.path);
    EXPECT_EQ(settings, SettingsRecord{});
    EXPECT_EQ(rig.terminal.beeps, 1);
    EXPECT_EQ(rig.RowText(16),
              Row("Either the path given is incorrect, or the file is not a valid CFG file."));
    EXPECT_EQ(rig.RowText(17), Row("Resetting defaults ... "));
    EXPECT_EQ(rig.console.screen().AttrAt(17, 1), 6);
    EXPECT_EQ(rig.console.screen().CursorRow(), 18);
    EXPECT_EQ(rig.clock.slept, 0u);
  }
}

TEST(ImportForeignLayout, PathIsFoundWhateverTheHostCase) {
  RunRig rig;
  rig.dir.WriteFile("drives/C/cfg/layout.cfg", OnePerLine(Items()));
  SettingsRecord settings;
  ImportForeignLayout(rig.console, rig.files, settings, "C:\\CFG\\LAYOUT.CFG");
  EXPECT_EQ(settings, Imported());
}

}  // namespace
}  // namespace zambbs::testing
