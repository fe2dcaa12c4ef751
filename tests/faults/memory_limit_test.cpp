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

// The 39 lists and the two ALLFILES files.
std::vector<std::string> ListNames() {
  std::vector<std::string> names = {"ALLFILES.BBS", "ALLFILES.LST"};
  for (int category = 1; category <= kCategories; ++category) {
    names.push_back(DirCode(category) + ".BBS");
  }
  std::sort(names.begin(), names.end());
  return names;
}

// text repeated to about size bytes.
std::string Repeated(const std::string& text, size_t size) {
  std::string repeated;
  repeated.reserve(size + text.size());
  while (repeated.size() < size) repeated += text;
  return repeated;
}

// The issue's case: 10 MB in a drive, the output folder (extra backslashes,
// so that the lists are still written) or the list extension, under 64 MB.
TEST(MemoryLimits, TenMegabyteLinesRunOrEndWithTheReportUnderSixtyFourMegabytes) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  struct Case {
    const char* name;
    int line;
    std::string text;
  };
  const Case cases[] = {
      {"CdDrive", 13, "D:" + std::string(10 * kMegabyte, '\\')},
      {"OutDir", 15, "C:\\TEMP" + std::string(10 * kMegabyte, '\\')},
      {"ListExt", 1, std::string(10 * kMegabyte, 'B')},
      // A million components, each walked in turn: none is copied.
      {"OutDir of many names", 15, "C:\\TEMP" + Repeated("\\..\\TEMP", 10 * kMegabyte)},
      {"ListExt of many names", 1, "BBS" + Repeated("\\.", 10 * kMegabyte)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    LayDisc(work, kRecords);
    work.WriteFile(kSettingsName, SettingsText({{c.line, c.text}}));
    Finished ran = RunZambbs(work.path(), "\r\r\r", Limited(64 * kMegabyte));
    EXPECT_EQ(ran.Signal(), 0) << ran.Describe();
    EXPECT_TRUE(ran.ExitCode() == 0 || ran.ExitCode() == 1) << ran.Describe();
    if (ran.ExitCode() == 1) {
      EXPECT_EQ(ran.err.rfind("zambbs: ", 0), 0u) << ran.Describe();
    }
    EXPECT_EQ(ran.err.find("terminate"), std::string::npos) << ran.Describe();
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

}  // namespace
}  // namespace zambbs::testing
