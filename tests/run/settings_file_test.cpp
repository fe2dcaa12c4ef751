// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fakes/settings_records.h"
#include "tests/run/run_rig.h"

namespace zambbs::testing {
namespace {

// Checks how a settings record becomes the 18-line ZAMBBS.DAT and how it comes back. Expected
// files are built as lists of lines, one per field in file order, so a test can cut the list or
// replace a line and join it again. Loading fills a record the caller has already set up, so
// fields that are not reached keep their earlier values, and the tests choose those values to make
// this visible. Saving tries the current directory first and then the record's OutDir; the
// recording file system shows both attempts.
const std::string kDefaultFile = CrLfLines({
    "BBS",
    "|",
    " 1 ",
    " 1 ",
    " 21 ",
    " 31 ",
    " 0 ",
    " 34 ",
    " 34 ",
    "R",
    "R",
    "ZIP",
    "D:",
    " 0 ",
    "C:\\TEMP",
    "<ZAM>",
    " 1 ",
    " 79 ",
});

// The lines of kDefaultFile one by one, so that loaded_up_to can take the tail of them. A whole
// number stands between two blanks; a minus sign takes the place of the first.
std::vector<std::string> DefaultLines() {
  return {"BBS", "|", " 1 ", " 1 ", " 21 ", " 31 ",     " 0 ",   " 34 ", " 34 ",
          "R",   "R", "ZIP", "D:",  " 0 ",  "C:\\TEMP", "<ZAM>", " 1 ",  " 79 "};
}

// A whole file in which every field differs from its default: the file of
// EveryFieldChanged().
std::vector<std::string> OtherLines() {
  return {"TXT", "+", " 0 ", " 5 ", " 16 ", " 26 ",    " 36 ",  " 0 ", " 0 ",
          "L",   "L", "ARJ", "F:",  " 1 ",  "C:\\BBS", "<NEW>", " 0 ", " 78 "};
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The record starts from the defaults, so a field the load did not reach shows its default value.
SettingsRecord LoadFrom(const std::string& bytes) {
  RunRig rig;
  rig.dir.WriteFile("ZAMBBS.DAT", bytes);
  SettingsRecord settings;
  LoadSettings(rig.files, settings);
  return settings;
}

TEST(SettingsFileText, DefaultsGiveTheEighteenLineFile) {
  EXPECT_EQ(SettingsFileText(SettingsRecord{}), kDefaultFile);
}

TEST(SettingsFileText, NegativeColumnIsMinusDigitsBlank) {
  SettingsRecord settings;
  settings.NameCol = -5;
  settings.RightMargin = -32768;
  const std::string text = SettingsFileText(settings);
  // The CR LF on both sides makes the match a whole line, so a stray blank before the minus sign
  // would fail it.
  EXPECT_NE(text.find("\r\n-5 \r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n-32768 \r\n"), std::string::npos);
}

TEST(SaveSettings, WritesTheDefaultFileInTheCurrentDirectory) {
  RunRig rig;
  ASSERT_TRUE(SaveSettings(rig.files, SettingsRecord{}).ok());
  EXPECT_EQ(rig.SettingsFile(), kDefaultFile);
  // One entry: when the first place accepts the file, OutDir is not tried.
  EXPECT_EQ(rig.files.writes, std::vector<std::string>{"ZAMBBS.DAT"});
}

TEST(SettingsRoundTrip, ValuesSurviveSaveAndLoadByteForByte) {
  struct Case {
    const char* name;
    std::function<void(SettingsRecord&)> change;
  };
  const Case cases[] = {
      {"blank ContChar", [](SettingsRecord& s) { s.ContChar = " "; }},
      {"empty ContChar", [](SettingsRecord& s) { s.ContChar = ""; }},
      {"OutDir with a comma", [](SettingsRecord& s) { s.OutDir = "C:\\A,B"; }},
      {"FlagText with quotes and blanks", [](SettingsRecord& s) { s.FlagText = "  \"Z\", x  "; }},
      {"negative column", [](SettingsRecord& s) { s.NameCol = -5; }},
      {"16-bit ends",
       [](SettingsRecord& s) {
         s.SizeCol = -32768;
         s.DateCol = 32767;
       }},
      {"flag of 2", [](SettingsRecord& s) { s.MakeAllFiles = 2; }},
      {"every field", [](SettingsRecord& s) { s = EveryFieldChanged(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRig rig;
    SettingsRecord saved;
    c.change(saved);
    ASSERT_TRUE(SaveSettings(rig.files, saved).ok());
    // A fresh record, so a changed field that the load misses shows up as its default.
    SettingsRecord loaded;
    LoadSettings(rig.files, loaded);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(rig.SettingsFile(), SettingsFileText(saved));
  }
}

// The cases compare the loaded record in its file form: the first lines of
// OtherLines where the load got that far, the default lines after.
TEST(LoadSettings, StopsAtTheFaultyFieldAndKeepsWhatCameBefore) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  };
  auto first = [](int count) {
    std::vector<std::string> lines = OtherLines();
    lines.resize(count);
    return lines;
  };
  auto loaded_up_to = [&first](int count) {
    std::vector<std::string> lines = first(count);
    for (int i = count; i < 18; ++i) lines.push_back(DefaultLines()[i]);
    return lines;
  };
  // The line number counts from 1, as in a text editor, hence the index of line - 1.
  auto with = [](int line, std::string text) {
    std::vector<std::string> lines = OtherLines();
    lines[line - 1] = std::move(text);
    return lines;
  };
  const std::string whole = Join(OtherLines());
  const Case cases[] = {
      {"whole file", whole, OtherLines()},
      {"empty file", "", DefaultLines()},
      {"five lines", Join(first(5)), loaded_up_to(5)},
      {"seventeen lines", Join(first(17)), loaded_up_to(17)},
      {"lines after the 18th are not read", whole + "junk\r\n 7 \r\n", OtherLines()},
      {"last line without CR LF", whole.substr(0, whole.size() - 2), OtherLines()},
      {"integer above the range", Join(with(5, " 40000 ")), loaded_up_to(4)},
      {"integer below the range", Join(with(18, "-32769 ")), loaded_up_to(17)},
      {"Ctrl-Z ends the file", Join(first(2)) + "\x1a" + whole, loaded_up_to(2)},
      {"integer line without digits", Join(with(4, "abc")), with(4, " 0 ")},
      {"empty integer line", Join(with(4, "")), with(4, " 0 ")},
      {"half rounds to even", Join(with(4, " 2.5 ")), with(4, " 2 ")},
      {"flag of 2 kept", Join(with(17, " 2 ")), with(17, " 2 ")},
      {"NUL dropped from a text line", Join(with(1, std::string("T\0XT", 4))), OtherLines()},
      {"lone LF stays in a text line", Join(with(16, "<N\nEW>")), with(16, "<N\nEW>")},
      {"blanks, commas and quotes kept", Join(with(16, " \"a\", b ")), with(16, " \"a\", b ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SettingsFileText turns the loaded record back into lines, so one comparison covers all 18
    // fields.
    EXPECT_EQ(SettingsFileText(LoadFrom(c.bytes)), Join(c.expected));
  }
}

// A file with bare LF line ends has no line end the reader knows: the first
// text field takes the whole file and the next read meets the end of it.
TEST(LoadSettings, FileWithUnixLineEndsGoesWhollyIntoListExt) {
  std::string unix_file;
  for (const std::string& line : OtherLines()) unix_file += line + "\n";
  SettingsRecord expected;
  // All 18 lines with their LFs land in this one field; the other 17 stay at their defaults.
  expected.ListExt = unix_file;
  EXPECT_EQ(LoadFrom(unix_file), expected);
}

TEST(LoadSettings, NoPlainFileLeavesTheDefaults) {
  {
    SCOPED_TRACE("no file");
    RunRig rig;
    // Starts from changed values, not the defaults: a load that reset the record when it finds no
    // file would fail here.
    SettingsRecord settings = EveryFieldChanged();
    LoadSettings(rig.files, settings);
    EXPECT_EQ(settings, EveryFieldChanged());
    // The missing file is noticed before any attempt to open it for reading.
    EXPECT_TRUE(rig.files.reads.empty());
  }
  {
    SCOPED_TRACE("a folder of that name");
    RunRig rig;
    rig.dir.MakeDir("ZAMBBS.DAT");
    SettingsRecord settings;
    LoadSettings(rig.files, settings);
    EXPECT_EQ(settings, SettingsRecord{});
  }
  {
    SCOPED_TRACE("a file in drives/C is not the current directory's");
    RunRig rig;
    // This file would be C:\ZAMBBS.DAT. The current directory is the rig's folder itself, which
    // holds no such file.
    rig.dir.WriteFile("drives/C/ZAMBBS.DAT", Join(OtherLines()));
    SettingsRecord settings;
    LoadSettings(rig.files, settings);
    EXPECT_EQ(settings, SettingsRecord{});
  }
  {
    SCOPED_TRACE("the file went away between the test and the open");
    RunRig rig;
    rig.dir.WriteFile("ZAMBBS.DAT", Join(OtherLines()));
    // The file is still on the disk, so the test for it succeeds and only the open fails.
    rig.files.vanished.insert("ZAMBBS.DAT");
    SettingsRecord settings;
    LoadSettings(rig.files, settings);
    EXPECT_EQ(settings, SettingsRecord{});
  }
}

TEST(LoadSettings, FindsTheFileWhateverItsHostCase) {
  RunRig rig;
  // Upper and lower case differ on a POSIX host, so the load has to find this name by a search
  // that ignores case.
  rig.dir.WriteFile("zambbs.dat", Join(OtherLines()));
  SettingsRecord settings;
  LoadSettings(rig.files, settings);
  EXPECT_EQ(settings, EveryFieldChanged());
}

// The read-only file is loaded, but the save goes into OutDir, so the next
// run in the same folder starts from the old file again.
TEST(SaveSettings, ReadOnlyFileIsLoadedButTheSaveGoesToOutDir) {
  RunRig rig;
  rig.dir.MakeDir("drives/C/TEMP");
  std::vector<std::string> lines = OtherLines();
  // Index 14 is the 15th line, OutDir. It must name the folder made above, or the fallback save
  // would have nowhere to go.
  lines[14] = "C:\\TEMP";
  const std::string old_file = Join(lines);
  rig.dir.WriteFile("ZAMBBS.DAT", old_file);
  // Mode 0444 allows reading but not writing. Unix does not hold root to these bits, so the
  // refusal needs an ordinary user.
  ASSERT_EQ(chmod((rig.dir.path() / "ZAMBBS.DAT").c_str(), 0444), 0);

  SettingsRecord settings;
  LoadSettings(rig.files, settings);
  EXPECT_EQ(settings.NameCol, 5);
  EXPECT_EQ(settings.OutDir, "C:\\TEMP");

  // A value unlike the 5 in the old file tells the two files apart below.
  settings.NameCol = 9;
  ASSERT_TRUE(SaveSettings(rig.files, settings).ok());
  // The refused attempt is recorded as well, which shows the order in which the places are tried.
  EXPECT_EQ(rig.files.writes, (std::vector<std::string>{"ZAMBBS.DAT", "C:\\TEMP\\ZAMBBS.DAT"}));
  EXPECT_EQ(rig.SettingsFile(), old_file);
  EXPECT_EQ(rig.dir.ReadFile("drives/C/TEMP/ZAMBBS.DAT"), SettingsFileText(settings));

  SettingsRecord next_run;
  // Loading looks in the current directory and not in OutDir, so it gets the old 5 and not the
  // saved 9.
  LoadSettings(rig.files, next_run);
  EXPECT_EQ(next_run.NameCol, 5);
}

TEST(SaveSettings, FallsBackToOutDirWhenTheCurrentDirectoryRefuses) {
  struct Case {
    const char* name;
    std::function<void(const RunRig&)> block;
  };
  const Case cases[] = {
      {"folder named ZAMBBS.DAT", [](const RunRig& rig) { rig.dir.MakeDir("ZAMBBS.DAT"); }},
      {"read-only current folder",
       [](const RunRig& rig) { ASSERT_EQ(chmod(rig.dir.path().c_str(), 0555), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRig rig;
    // Must come before the block: once the current folder is read-only, no drives folder can be
    // made in it. The TEMP folder keeps its own mode and still takes the file.
    rig.dir.MakeDir("drives/C/TEMP");
    // A failed ASSERT in the lambda returns from the lambda only; the rest of the case still runs.
    c.block(rig);
    SettingsRecord settings;
    settings.NameCol = 7;
    ASSERT_TRUE(SaveSettings(rig.files, settings).ok());
    EXPECT_EQ(rig.dir.ReadFile("drives/C/TEMP/ZAMBBS.DAT"), SettingsFileText(settings));
  }
}

// The fallback name is plain concatenation: a trailing backslash is doubled.
TEST(SaveSettings, FallbackNameIsPlainConcatenation) {
  RunRig rig;
  rig.dir.MakeDir("ZAMBBS.DAT");
  SettingsRecord settings;
  // With "\ZAMBBS.DAT" added, the name has two backslashes in a row. The folder is never made, so
  // the save fails, but the recorded attempt still gives the name.
  settings.OutDir = "C:\\LISTS\\";
  EXPECT_FALSE(SaveSettings(rig.files, settings).ok());
  ASSERT_EQ(rig.files.writes.size(), 2u);
  EXPECT_EQ(rig.files.writes[1], "C:\\LISTS\\\\ZAMBBS.DAT");
}

TEST(SaveSettings, BothPlacesRefusingReturnsTheFallbackFault) {
  RunRig rig;
  rig.dir.MakeDir("ZAMBBS.DAT");
  Status saved = SaveSettings(rig.files, SettingsRecord{});
  ASSERT_FALSE(saved.ok());
  // The first place fails because a folder has the file's name, the second because C:\TEMP does
  // not exist. The caller gets the second fault, with the fallback's path.
  EXPECT_EQ(saved.fault().kind, FaultKind::kPathNotFound);
  EXPECT_EQ(saved.fault().path, "C:\\TEMP\\ZAMBBS.DAT");
}

}  // namespace
}  // namespace zambbs::testing
