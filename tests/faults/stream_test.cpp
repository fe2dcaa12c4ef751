// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own streams as a hostile place finds them: a stdout whose
// reader has gone or whose disk is full must not cost the fatal report on
// stderr, a log lost to a full disk is exit status 1 even after a good run
// (whose lists stay made), and control bytes of a path must not reach stderr
// or the log as they are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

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
  EXPECT_EQ(ran.err, "zambbs: Bad file name: " + escaped + "\\ZAM_iles.BBS\n");
  for (const std::string* stream : {&ran.err, &ran.out}) {
    for (char c : *stream) {
      unsigned char byte = static_cast<unsigned char>(c);
      EXPECT_TRUE((byte >= 32 && byte != 127) || byte == '\n') << "raw byte " << int{byte};
    }
  }
  // The log's report row names the path in the same escaped form.
  EXPECT_NE(ran.out.find("Path: " + escaped + "\\ZAM_iles.BBS"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace zambbs::testing
