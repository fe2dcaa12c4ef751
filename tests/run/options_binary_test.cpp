// SPDX-License-Identifier: GPL-3.0-or-later
// The built program with its command-line options, run as a shell, a script
// or cron would run it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/settings_file.h"
#include "tests/fakes/child_process.h"
#include "tests/fakes/run_log.h"
#include "tests/run/run_rig.h"

#ifndef ZAMBBS_PROJECT_VERSION
#error "ZAMBBS_PROJECT_VERSION must hold the version of the project"
#endif

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

// Every file below folder, by its relative path, with its bytes; folders
// show as entries without bytes.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string relative = fs::relative(entry.path(), dir.path()).string();
    files[relative] = entry.is_regular_file() ? dir.ReadFile(relative) : "<folder>";
  }
  return files;
}

size_t LineCount(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// The program run in folder with args; keys are the whole of its standard
// input, and without them it has none at all.
Finished RunWithArgs(const fs::path& folder, const std::vector<std::string>& args,
                     const std::optional<std::string>& keys) {
  return RunZambbs(folder, keys.value_or(""),
                   {.args = args, .input = keys ? ChildInput::kKeys : ChildInput::kClosed});
}

// The log of a run in folder, its summary line's time and folder replaced,
// so that the logs of runs in two folders compare.
RunLog LogOfFolder(const std::string& out, const TempDir& folder) {
  RunLog log = SplitLog(out);
  const std::string path = folder.path().string();
  if (size_t at = log.summary.find(path); at != std::string::npos) {
    log.summary.replace(at, path.size(), "<folder>");
  }
  return log;
}

// Keys that would make a full run if the program read them.
const std::string kFullRun = "\r\r\r";

TEST(ProgramOptions, HelpAndVersionGoToStdoutAndTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string out_starts;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: zambbs [OPTION]...\n"},
      {{"--version"}, std::string("zambbs ") + ZAMBBS_PROJECT_VERSION + "\n"},
      {{"--batch", "--version"}, "zambbs "},
      {{"-h"}, "Usage: zambbs [OPTION]...\n"},
      {{"-V"}, std::string("zambbs ") + ZAMBBS_PROJECT_VERSION + "\nCopyright (C) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    TempDir work;
    MakeFixtureDisc(work);
    const auto before = Snapshot(work);
    Finished ran = RunWithArgs(work.path(), c.args, kFullRun);
    EXPECT_EQ(ran.ExitCode(), 0);
    EXPECT_EQ(ran.out.rfind(c.out_starts, 0), 0u) << ran.out;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(Snapshot(work), before);
  }
  // The version is the first line whole, and the licence follows.
  TempDir work;
  const std::string version = RunWithArgs(work.path(), {"--version"}, std::nullopt).out;
  EXPECT_EQ(version.rfind(std::string("zambbs ") + ZAMBBS_PROJECT_VERSION + "\n", 0), 0u);
  EXPECT_NE(version.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos);
}

TEST(ProgramOptions, WrongUsageIsOneLineAndTheHintExitTwoAndNothingWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {{"--bogus"}, "zambbs: unrecognized option '--bogus'"},
      {{"lists"}, "zambbs: extra operand 'lists'"},
      {{"--batch", "-C"}, "zambbs: option requires an argument -- 'C'"},
      {{"--drive", "D"}, "zambbs: invalid drive 'D' (use --drive X=PATH)"},
      // Folders that are not there are found before anything is read.
      {{"--batch", "-C", "missing"},
       "zambbs: cannot change to directory 'missing': No such file or directory"},
      {{"--batch", "--drive", "D=missing"},
       "zambbs: drive D: 'missing': No such file or directory"},
      // The host's name as it is where it is UTF-8; C1 and broken bytes (a
      // lone 0x9B is the one-byte CSI) escaped.
      {{"--batch", "--drive", "D=jos\xc3\xa9\x1b[2J"},
       "zambbs: drive D: 'jos\xc3\xa9\\x1b[2J': No such file or directory"},
      {{"--batch", "--drive",
        "D=a\x9b"
        "2Jb\xc2\x9b"
        "2J"},
       "zambbs: drive D: 'a\\x9b"
       "2Jb\\xc2\\x9b"
       "2J': No such file or directory"},
      {{"--batch", "-C", "drives/D/BBSVEND/ZAM_iles.CAT"},
       "zambbs: cannot change to directory 'drives/D/BBSVEND/ZAM_iles.CAT': Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    TempDir work;
    MakeFixtureDisc(work);
    const auto before = Snapshot(work);
    Finished ran = RunWithArgs(work.path(), c.args, kFullRun);
    EXPECT_EQ(ran.ExitCode(), 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, c.first_line + "\nTry 'zambbs --help'.\n");
    EXPECT_EQ(LineCount(ran.err), 2u);
    EXPECT_EQ(Snapshot(work), before);
  }
}

// The option handling with its stream on a pipe whose reader has gone, as
// in `zambbs --help | true`: the status is the one the option asks for, not
// an end by SIGPIPE.
TEST(ProgramOptions, ClosedPipesDoNotChangeTheExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--bogus"}, 2},
      {{"--batch", "-C", "missing"}, 2},
      {{"--batch", "--drive", "D=missing"}, 2},
  };
  for (const Case& c : cases) {
    for (bool close_stderr : {false, true}) {
      SCOPED_TRACE(c.args.back() +
                   (close_stderr ? ", stdout and stderr closed" : ", stdout closed"));
      TempDir work;
      MakeFixtureDisc(work);
      const auto before = Snapshot(work);
      int ends[2];
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      close(ends[0]);
      Finished ran = RunZambbs(
          work.path(), kFullRun,
          {.stdout_fd = ends[1], .stderr_fd = close_stderr ? ends[1] : -1, .args = c.args});
      close(ends[1]);
      EXPECT_EQ(ran.ExitCode(), c.status) << ran.Describe();
      EXPECT_EQ(Snapshot(work), before);
    }
  }
}

// A batch run is the run that ENTER, ENTER, ENTER make, whatever stdin holds
// or whether there is one: the same lists, settings file, log and status.
TEST(ProgramOptions, BatchIsEnterThreeTimesWhateverStdinIs) {
  SettingsRecord saved;  // the run uses the saved settings, not the defaults
  saved.LongDescCol = 3;
  saved.ContChar = " ";
  saved.BlankBetween = 0;
  auto folder_with_saved_settings = [&saved](const TempDir& work) {
    MakeFixtureDisc(work);
    work.WriteFile("ZAMBBS.DAT", SettingsFileText(saved));
  };
  TempDir reference;
  folder_with_saved_settings(reference);
  const Finished expected = RunWithArgs(reference.path(), {}, kFullRun);
  ASSERT_EQ(expected.ExitCode(), 0) << expected.err;
  const auto expected_files = Snapshot(reference);
  ASSERT_TRUE(expected_files.count("drives/C/TEMP/ALLFILES.LST"));
  const RunLog expected_log = LogOfFolder(expected.out, reference);

  struct Case {
    const char* name;
    std::optional<std::string> keys;
  };
  const Case cases[] = {
      {"stdin closed", std::nullopt},
      {"stdin empty", ""},
      {"stdin says quit", "Q"},
      {"stdin says import and quit", "LAYOUT.CFG\rQ\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    folder_with_saved_settings(work);
    Finished ran = RunWithArgs(work.path(), {"--batch"}, c.keys);
    EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(LogOfFolder(ran.out, work), expected_log);
    EXPECT_EQ(Snapshot(work), expected_files);
  }
  // A terminal on stdin is not asked either.
  {
    TempDir work;
    folder_with_saved_settings(work);
    Finished ran =
        RunZambbs(work.path(), "", {.args = {"--batch"}, .input = ChildInput::kTerminal});
    EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(LogOfFolder(ran.out, work), expected_log);
    EXPECT_EQ(Snapshot(work), expected_files);
  }
}

TEST(ProgramOptions, BatchRunThatFailsExitsOneWithTheReport) {
  TempDir work;
  work.MakeDir("drives/C/TEMP");  // no drive D: at all
  Finished ran = RunWithArgs(work.path(), {"--batch"}, std::nullopt);
  EXPECT_EQ(ran.ExitCode(), 1);
  // The screen keeps its message; stderr also says what would make drive D:.
  EXPECT_EQ(ran.err,
            "zambbs: Path not found: D:\\BBSVEND\\ZAM_iles.CAT\n"
            "zambbs: drive D: is drives/D in " +
                work.path().string() +
                ", which does not exist: make it a folder, a link to the disc or image, or give "
                "--drive D=PATH\n");
  EXPECT_NE(ran.out.find("zambbs stopped: Path not found"), std::string::npos) << ran.out;
  EXPECT_FALSE(work.Exists("ZAMBBS.DAT"));
}

TEST(ProgramOptions, DirectoryRunsAsIfStartedThere) {
  TempDir start;
  MakeFixtureDisc(start);  // a disc where the program starts, which -C leaves behind
  TempDir work;
  MakeFixtureDisc(work);
  const auto start_before = Snapshot(start);
  const std::string relative = fs::relative(work.path(), start.path()).string();
  for (const std::string& folder : {work.path().string(), relative}) {
    SCOPED_TRACE(folder);
    Finished ran = RunWithArgs(start.path(), {"--batch", "-C", folder}, std::nullopt);
    EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
    EXPECT_TRUE(work.Exists("ZAMBBS.DAT"));
    EXPECT_TRUE(work.Exists("drives/C/TEMP/ALLFILES.LST"));
    EXPECT_EQ(Snapshot(start), start_before);
  }
}

// --drive paths are taken from where the program was started, also when -C
// moves it elsewhere, and win over the folder's own drives.
TEST(ProgramOptions, DrivePathsComeFromTheStartFolderAndWinOverDrives) {
  TempDir start;
  MakeFixtureDisc(start);
  start.MakeDir("lists/TEMP");
  TempDir work;
  // The folder's own D: has no catalogues and would end the run.
  work.MakeDir("drives/D");
  const std::string relative = fs::relative(work.path(), start.path()).string();
  Finished ran = RunWithArgs(
      start.path(), {"-C", relative, "--drive", "d=drives/D", "--drive=C:=lists", "--batch"},
      std::nullopt);
  EXPECT_EQ(ran.ExitCode(), 0) << ran.err;
  EXPECT_TRUE(work.Exists("ZAMBBS.DAT"));
  EXPECT_FALSE(work.Exists("drives/C"));
  EXPECT_NE(start.ReadFile("lists/TEMP/ZAM_iles.BBS").find("ABCDEF35.ZIP"), std::string::npos);
  EXPECT_TRUE(start.Exists("lists/TEMP/ALLFILES.LST"));
}

// The log a cron line keeps, `>>zambbs.log 2>&1`: both streams appended to
// one file, which the test reads back.
Finished RunIntoLog(const TempDir& work, const std::vector<std::string>& args, std::string& log) {
  const fs::path path = work.path() / "zambbs.log";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  Finished ran =
      RunZambbs(work.path(), "",
                {.stdout_fd = fd, .stderr_fd = fd, .args = args, .input = ChildInput::kClosed});
  close(fd);
  log = work.ReadFile("zambbs.log");
  fs::remove(path);
  return ran;
}

// What a run with a terminal on stdout printed there; empty when no
// terminal could be had.
std::string RunWithTerminalOut(const TempDir& work, const std::vector<std::string>& args) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "";
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  Finished ran =
      RunZambbs(work.path(), "", {.stdout_fd = slave, .args = args, .input = ChildInput::kClosed});
  close(slave);
  std::string shown;
  char buffer[4096];
  // The terminal keeps what was written until it is read; with its other
  // end closed, the read after the last byte fails.
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  close(master);
  return ran.ExitCode() == 0 ? shown : "exit " + std::to_string(ran.ExitCode()) + ": " + ran.err;
}

// --quiet is for cron, which mails what a job prints: a run that goes well
// prints nothing at all, on either stream, and makes the same files; a run
// that fails says so on stderr alone, with exit status 1. With a terminal on
// stdout the screen shows as ever.
TEST(ProgramOptions, QuietSaysNothingUnlessTheRunFails) {
  TempDir reference;
  MakeFixtureDisc(reference);
  ASSERT_EQ(RunWithArgs(reference.path(), {"--batch"}, std::nullopt).ExitCode(), 0);
  const auto expected_files = Snapshot(reference);
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> keys;
  };
  const Case cases[] = {
      {{"--batch", "--quiet"}, std::nullopt},
      {{"-q", "--batch"}, std::nullopt},
      {{"-qC", "."}, kFullRun},  // the keys from a pipe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    TempDir work;
    MakeFixtureDisc(work);
    Finished ran = RunWithArgs(work.path(), c.args, c.keys);
    EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(Snapshot(work), expected_files);
  }

  TempDir broken;
  broken.MakeDir("drives/C/TEMP");  // no drive D: at all
  Finished failed = RunWithArgs(broken.path(), {"--batch", "--quiet"}, std::nullopt);
  EXPECT_EQ(failed.ExitCode(), 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err,
            "zambbs: Path not found: D:\\BBSVEND\\ZAM_iles.CAT\n"
            "zambbs: drive D: is drives/D in " +
                broken.path().string() +
                ", which does not exist: make it a folder, a link to the disc or image, or give "
                "--drive D=PATH\n");

  TempDir watched;
  MakeFixtureDisc(watched);
  const std::string shown = RunWithTerminalOut(watched, {"--batch", "--quiet"});
  EXPECT_NE(shown.find("Thanks for using the ZAM BBS Utility Program!"), std::string::npos)
      << shown;
}

// A log of both streams: the farewell, or the fault's screen and the fault
// with its hints, then the dated summary line last of all; quiet, a failed
// run leaves the fault alone in it.
TEST(ProgramOptions, LogOfBothStreamsEndsWithTheSummaryLine) {
  TempDir work;
  work.MakeDir("drives/C/TEMP");  // no drive D: at all
  std::string log;
  EXPECT_EQ(RunIntoLog(work, {"--batch"}, log).ExitCode(), 1);
  const std::string fault = "zambbs: Path not found: D:\\BBSVEND\\ZAM_iles.CAT\n";
  const size_t fault_at = log.find(fault);
  const size_t summary_at = log.rfind(" zambbs: ");
  ASSERT_NE(fault_at, std::string::npos) << log;
  EXPECT_LT(log.find("zambbs stopped: Path not found"), fault_at) << log;
  EXPECT_LT(fault_at, summary_at) << log;
  EXPECT_EQ(
      SplitLog(log).summary.rfind("<time> zambbs: no lists written before a fatal error, ", 0), 0u)
      << log;

  EXPECT_EQ(RunIntoLog(work, {"--batch", "--quiet"}, log).ExitCode(), 1);
  EXPECT_EQ(log.rfind(fault, 0), 0u) << log;
  EXPECT_EQ(LineCount(log), 2u) << log;

  MakeFixtureDisc(work);
  EXPECT_EQ(RunIntoLog(work, {"--batch", "--quiet"}, log).ExitCode(), 0);
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace zambbs::testing
