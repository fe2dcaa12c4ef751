// SPDX-License-Identifier: GPL-3.0-or-later
// A batch run started with standard input, output or error closed, as a
// shell leaves them after <&-, >&- or 2>&-. The program opens a closed one
// on /dev/null before it opens anything else, so no file of the run (the
// run lock on its folder, a list, the settings file) becomes descriptor 0,
// 1 or 2: the run ends with 0 and makes exactly the files, and the bytes,
// that a run with all three open makes. strace's log of the opens shows
// which descriptor each file got.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

constexpr int kRecords = 20;
constexpr const char* kLogName = "strace.log";

// The files of the run that strace saw opened as descriptor 0, 1 or 2:
// those named by a relative path or one below the work folder. The loader
// and the sanitizer runtime open their own files before the program starts,
// by absolute paths elsewhere; they may take a closed descriptor for a
// moment and are not the run's.
std::vector<std::string> RunFilesOnStandardDescriptors(const TempDir& work,
                                                       const std::string& log) {
  static const std::regex kOpen(R"re(^open(at2?)?\(.*?"((?:[^"\\]|\\.)*)".*\) = ([0-9]+)$)re");
  std::vector<std::string> taken;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, kOpen) || std::stoi(match[3]) > 2) continue;
    const std::string path = match[2];
    if (path.starts_with("/") && !path.starts_with(work.path().string() + "/")) continue;
    taken.push_back(line);
  }
  return taken;
}

TEST(StandardDescriptors, AClosedOneIsTakenByNoFileOfTheRun) {
  TempDir reference;
  LayDisc(reference, kRecords);
  const Finished reference_run = RunZambbs(reference.path(), "", {.args = {"--batch"}});
  ASSERT_EQ(reference_run.ExitCode(), 0) << reference_run.Describe();
  const std::vector<std::string> lists = FolderNames(reference, kOutDir);
  ASSERT_EQ(lists.size(), 41u) << "the 39 lists, ALLFILES.BBS and ALLFILES.LST";

  const struct Case {
    const char* closed;
    bool stdout_open;
  } cases[] = {
      {"<&-", true},
      {">&-", false},
      {"2>&-", true},
      {"<&- >&- 2>&-", false},
  };
  const char* asan = getenv("ASAN_OPTIONS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    TempDir work;
    LayDisc(work, kRecords);
    const std::string log = (work.path() / kLogName).string();
    ChildSetup setup;
    setup.args = {"--batch"};
    // The shell closes the descriptors and becomes the program (its $0),
    // under strace; LeakSanitizer cannot work under ptrace.
    setup.wrapper = {"env",
                     "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0",
                     "strace",
                     "-o",
                     log,
                     "-e",
                     "trace=open,openat,openat2",
                     "sh",
                     "-c",
                     std::string("exec \"$0\" \"$@\" ") + c.closed};
    const Finished ran = RunZambbs(work.path(), "", setup);

    EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
    EXPECT_EQ(RunFilesOnStandardDescriptors(work, work.ReadFile(kLogName)),
              std::vector<std::string>{});
    if (c.stdout_open) {
      EXPECT_NE(ran.out.find("zambbs: 39 lists, ALLFILES.BBS and ALLFILES.LST written"),
                std::string::npos)
          << ran.out;
    }
    // The same files as the reference run's, each with the same bytes; in
    // the run's folder, which the run lock holds, nothing more.
    ASSERT_EQ(FolderNames(work, kOutDir), lists);
    for (const std::string& name : lists) {
      const std::string path = std::string(kOutDir) + "/" + name;
      EXPECT_TRUE(work.ReadFile(path) == reference.ReadFile(path)) << path << " differs";
    }
    std::vector<std::string> in_folder = FolderNames(work, ".");
    std::erase(in_folder, kLogName);
    EXPECT_EQ(in_folder, FolderNames(reference, "."));
    EXPECT_EQ(work.ReadFile(kSettingsName), reference.ReadFile(kSettingsName));
  }
}

}  // namespace
}  // namespace zambbs::testing
