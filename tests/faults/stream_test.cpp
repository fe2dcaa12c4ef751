// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own streams as a hostile place finds them: a stdout whose
// reader has gone or whose disk is full must not cost the fatal report on
// stderr, a log lost to a full disk is exit status 1 even after a good run
// (whose lists stay made), and control bytes of a path must not reach stderr
// or the log as they are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/utf8.h"
#include "host/files/unique_fd.h"
#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"

namespace zambbs::testing {
namespace {

constexpr int kRecords = 2;
// The final screen: drive E:, which the folder does not have, then the run.
constexpr char kKeysToAWrongDrive[] = "\r\rDE\r\r";
constexpr char kKeysToAQuit[] = "\rQ";
constexpr char kKeysToAllLists[] = "\r\r\r";
// What the report adds for drive E:, which the run folder does not have.
const std::string kNoDriveE =
    "zambbs: drive E: is drives/E in <run>, which does not exist: make it a folder, a link to the "
    "disc or image, or give --drive E=PATH\n";

struct Ended {
  int status = -1;  // the exit status, -1 when not exited by itself
  std::string err;
};

// Runs the program with stdout on stdout_fd (which the caller closes) and
// its keys and stderr through pipes; killed if it runs past the timeout.
Ended RunWithStdout(const TempDir& work, std::string_view keys, int stdout_fd) {
  const Finished ran =
      RunZambbs(work.path(), keys, {.file_size = std::nullopt, .stdout_fd = stdout_fd});
  return Ended{ran.ExitCode(), ran.err};
}

TEST(Streams, StdoutThatCannotTakeTheScreenKeepsTheReportAndTheStatus) {
  struct Case {
    const char* name;
    const char* keys;
    bool full_disk;  // else a pipe whose reader has gone
    int status;
    // "<run>" stands for the run folder's host path.
    std::string err;
  };
  const Case cases[] = {
      {"closed pipe, fatal", kKeysToAWrongDrive, false, 1,
       "zambbs: Path not found: E:\\BBSVEND\\ZAM_iles.CAT\n" + kNoDriveE},
      // The reader that went away wanted nothing more: no word about it.
      {"closed pipe, quit", kKeysToAQuit, false, 0, ""},
      {"full disk, fatal", kKeysToAWrongDrive, true, 1,
       "zambbs: Disk full writing the final screen to stdout\n"
       "zambbs: Path not found: E:\\BBSVEND\\ZAM_iles.CAT\n" +
           kNoDriveE},
      // The log is lost: the run says so in its status, as GNU tools do.
      {"full disk, quit", kKeysToAQuit, true, 1,
       "zambbs: Disk full writing the final screen to stdout\n"},
      {"full disk, lists written", kKeysToAllLists, true, 1,
       "zambbs: Disk full writing the final screen to stdout\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    LayDisc(work, kRecords);
    int stdout_fd = -1;
    if (c.full_disk) {
      stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(stdout_fd, 0);
    } else {
      int ends[2];
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      close(ends[0]);
      stdout_fd = ends[1];
    }
    Ended ended = RunWithStdout(work, c.keys, stdout_fd);
    close(stdout_fd);
    EXPECT_EQ(ended.status, c.status) << "stderr: " << ended.err;
    std::string err = c.err;
    if (size_t at = err.find("<run>"); at != std::string::npos) {
      err.replace(at, 5, work.path().string());
    }
    EXPECT_EQ(ended.err, err);
    // The lists of a run whose log was lost are made all the same.
    EXPECT_EQ(work.Exists(std::string(kOutDir) + "/ALLFILES.LST"), c.keys == kKeysToAllLists);
  }
}

// What a terminal would act on: ESC starts a command (here: clear the
// screen, red text), BEL rings, a bare CR or LF moves the cursor.
TEST(Streams, ControlBytesOfAPathAreEscapedOnStderrAndInTheLog) {
  TempDir work;
  LayDisc(work, kRecords);
  work.WriteFile(kSettingsName, SettingsText({{15, "C:\\\x1b[2J\x1b[31m\x07X\tY\x7f"}}));
  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  const std::string escaped = "C:\\\\x1b[2J\\x1b[31m\\x07X\\x09Y\\x7f";
  // No DOS name holds a control byte: the path is a bad file name.
  EXPECT_EQ(ran.err, "zambbs: Path/File access error: " + escaped + "\\ZAM_iles.BBS\n" +
                         "zambbs: " + escaped + "\\ZAM_iles.BBS is " + work.path().string() +
                         "/drives/C/\\x1b[2J\\x1b[31m\\x07X\\x09Y\\x7f/ZAM_iles.BBS\n");
  for (const std::string* stream : {&ran.err, &ran.out}) {
    for (char c : *stream) {
      unsigned char byte = static_cast<unsigned char>(c);
      EXPECT_TRUE((byte >= 32 && byte != 127) || byte == '\n') << "raw byte " << int{byte};
    }
  }
  // The log's report row names the path in the same escaped form.
  EXPECT_NE(ran.out.find("Path: " + escaped + "\\ZAM_iles.BBS"), std::string::npos) << ran.out;
}

// Outside text with what a terminal would act on: C0 and DEL, the C1
// controls as raw bytes (0x9B is the one-byte CSI, 0x9D the OSC that sets
// the title) and in their UTF-8 form (C2 80 to C2 9F).
const char* const kHostileTexts[] = {
    "\x1b]0;T\x07\x1b[2J\x7f\x01",
    "\x80\x85\x9b"
    "2J\x9d"
    "0;T\x9c\x9f",
    "\xc2\x80\xc2\x85\xc2\x9b"
    "2J\xc2\x9d"
    "0;T\xc2\x9c\xc2\x9f",
};

// Where text acts on a terminal: the first byte that is C0 (but the line
// end), DEL, a C1 character or not part of valid UTF-8, described; nothing
// when there is none.
std::optional<std::string> RawControlIn(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    char32_t character = 0;
    const size_t length = Utf8CharacterAt(text.substr(at), character);
    if (length == 0 || (character < 32 && character != '\n') ||
        (character >= 127 && character <= 0x9F)) {
      return "raw byte " + std::to_string(static_cast<unsigned char>(text[at])) + " at " +
             std::to_string(at) + " in " + ::testing::PrintToString(std::string(text));
    }
    at += length;
  }
  return std::nullopt;
}

void ExpectNoRawControl(std::string_view text) {
  const std::optional<std::string> raw = RawControlIn(text);
  EXPECT_FALSE(raw.has_value()) << *raw;
}

// The last line of a log: the summary.
std::string SummaryOf(const std::string& out) {
  const size_t end = out.size() > 0 && out.back() == '\n' ? out.size() - 1 : out.size();
  const size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
  return out.substr(start == std::string::npos ? 0 : start + 1);
}

// Each line of ZAMBBS.DAT holding the hostile texts: the fatal line and the
// hint line on stderr (the output folder and the drive are paths that are
// not there), the final screen in the log and the summary that ends it show
// none of it raw. The
// output folder and the drive keep their start, so that the fault is on
// the path beyond it.
TEST(Streams, NoSettingPutsAControlIntoAMessage) {
  constexpr int kOutDirLine = 15;
  constexpr int kCdDriveLine = 13;
  std::string hostile;
  for (const char* text : kHostileTexts) hostile += text;
  for (int line = 1; line <= 18; ++line) {
    std::string text = hostile;
    if (line == kOutDirLine) text = "C:\\TEMP\\" + text;
    if (line == kCdDriveLine) text = "D:" + text;
    SCOPED_TRACE("line " + std::to_string(line) + " " + ::testing::PrintToString(text));
    TempDir work;
    LayDisc(work, kRecords);
    work.WriteFile(kSettingsName, SettingsText({{line, text}}));
    Finished ran = RunZambbs(work.path(), kKeysToAllLists);
    EXPECT_TRUE(ran.ExitCode() == 0 || ran.ExitCode() == 1) << ran.Describe();
    if (line == kOutDirLine || line == kCdDriveLine) {
      // The fatal line and the hint line.
      EXPECT_EQ(ran.ExitCode(), 1);
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 2) << ran.err;
    }
    ExpectNoRawControl(ran.err);
    const std::string summary = SummaryOf(ran.out);
    EXPECT_NE(summary.find(" zambbs: "), std::string::npos) << summary;
    ExpectNoRawControl(summary);
    // Nor does the final screen above it: the log is UTF-8 throughout.
    ExpectNoRawControl(ran.out);
  }
}

// The host's own texts: arguments in the complaints about the command line
// and the folders they name, the run folder in the busy message, TERM in
// the terminal's complaint.
TEST(Streams, NoArgumentFolderOrTermPutsAControlIntoAMessage) {
  for (const char* hostile : kHostileTexts) {
    SCOPED_TRACE(::testing::PrintToString(std::string(hostile)));
    const std::string text = hostile;
    const std::vector<std::vector<std::string>> wrong_usages = {
        {text},
        {"--" + text},
        {"-" + text},
        {"--batch=" + text},
        {"--drive", text},
        {"--drive", "D=" + text},
        {"--batch", "-C", text},
    };
    for (const std::vector<std::string>& args : wrong_usages) {
      SCOPED_TRACE(::testing::PrintToString(args));
      TempDir work;
      Finished ran = RunZambbs(work.path(), "", {.args = args});
      EXPECT_EQ(ran.ExitCode(), 2) << ran.Describe();
      EXPECT_EQ(ran.err.rfind("zambbs: ", 0), 0u) << ran.err;
      ExpectNoRawControl(ran.err);
    }

    // Another run holds the run folder.
    TempDir work;
    LayDisc(work, kRecords);
    work.MakeDir(text);
    Finished busy;
    {
      const host::UniqueFd folder(
          open((work.path() / text).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      ASSERT_TRUE(folder.valid());
      ASSERT_EQ(flock(folder.get(), LOCK_EX), 0);
      busy = RunZambbs(work.path(), "", {.args = {"--batch", "-C", text}});
    }
    EXPECT_EQ(busy.ExitCode(), 1) << busy.Describe();
    EXPECT_NE(busy.err.find("another zambbs is running in "), std::string::npos) << busy.err;
    ExpectNoRawControl(busy.err);

    // A terminal on stdin that TERM does not name.
    const char* const term = getenv("TERM");
    const std::optional<std::string> saved =
        term == nullptr ? std::nullopt : std::optional<std::string>(term);
    setenv("TERM", hostile, 1);
    Finished unknown = RunZambbs(work.path(), "", {.input = ChildInput::kTerminal});
    if (saved) {
      setenv("TERM", saved->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
    EXPECT_EQ(unknown.ExitCode(), 2) << unknown.Describe();
    EXPECT_NE(unknown.err.find("TERM="), std::string::npos) << unknown.err;
    ExpectNoRawControl(unknown.err);
  }
}

}  // namespace
}  // namespace zambbs::testing
