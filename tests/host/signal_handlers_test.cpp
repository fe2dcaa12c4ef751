// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of temporary files, and the signal handlers that use it, in a
// child process: the handler must remove what is noted, put a terminal's
// modes back, write the reset bytes prepared for it and end with 128 + n.

#include "host/signals/signal_handlers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/signals/temp_files.h"
#include "tests/fakes/child_process.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::host {
namespace {

using zambbs::testing::TempDir;

TEST(TempFiles, RemovesWhatIsNotedAndNothingElse) {
  TempDir work;
  work.WriteFile(".list.tmp1", "half a list");
  work.WriteFile(".list.tmp2", "done");
  work.WriteFile("kept", "not noted");
  int first = NoteTempFile(work.path() / ".list.tmp1");
  int second = NoteTempFile(work.path() / ".list.tmp2");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  // A file that was completed and renamed is forgotten before the rename.
  ForgetTempFile(second);
  RemoveTempFilesNow();
  EXPECT_FALSE(work.Exists(".list.tmp1"));
  EXPECT_TRUE(work.Exists(".list.tmp2"));
  EXPECT_TRUE(work.Exists("kept"));
  ForgetTempFile(first);
  // A noted file that is already gone is no trouble.
  int gone = NoteTempFile(work.path() / "never-made");
  RemoveTempFilesNow();
  ForgetTempFile(gone);
}

// A temp file noted by its folder, held open, goes from that folder even
// when the folder has been renamed, and nothing goes from the folder that
// took its old name.
TEST(TempFiles, RemovedFromTheHeldFolderWhateverItsNameIsNow) {
  TempDir work;
  work.MakeDir("out");
  work.WriteFile("out/.list.tmp1", "half a list");
  const int folder = open((work.path() / "out").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const int slot = NoteTempFile(folder, ".list.tmp1");
  ASSERT_GE(slot, 0);
  std::filesystem::rename(work.path() / "out", work.path() / "moved");
  work.MakeDir("out");
  work.WriteFile("out/.list.tmp1", "someone else's");
  RemoveTempFilesNow();
  EXPECT_FALSE(work.Exists("moved/.list.tmp1"));
  EXPECT_TRUE(work.Exists("out/.list.tmp1"));
  ForgetTempFile(slot);
  close(folder);
}

TEST(TempFiles, FullSlotsAndOverlongPathsAreRefused) {
  std::vector<int> slots;
  while (slots.size() < 100) {
    int slot = NoteTempFile("/nonexistent/a");
    if (slot < 0) break;
    slots.push_back(slot);
  }
  ASSERT_LT(slots.size(), 100u) << "the registry never fills";
  EXPECT_GE(slots.size(), 2u) << "a list and the settings file can be in progress at once";
  for (int slot : slots) ForgetTempFile(slot);
  EXPECT_EQ(NoteTempFile(std::string(8192, 'x')), -1);
  ForgetTempFile(-1);  // what a refused note gives is safe to forget
  int again = NoteTempFile("/nonexistent/b");
  EXPECT_GE(again, 0) << "forgotten slots are free again";
  ForgetTempFile(again);
}

struct ChildEnd {
  int status = 0;
  std::string tty_output;
  termios modes{};
};

// Runs the handlers in a child: the terminal is a pty whose modes the child
// changes as ncurses would (no echo, no line editing) after saving them;
// then the signal comes. With arm, the handler is told how to restore it.
ChildEnd SignalChild(int signal_number, bool arm, const std::string& temp_file) {
  int master = -1;
  int slave = -1;
  termios original{};
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  tcgetattr(slave, &original);
  const zambbs::testing::Finished ran = zambbs::testing::RunForked([&] {
    InstallSignalHandlers();
    termios changed = original;
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    tcsetattr(slave, TCSANOW, &changed);
    if (arm) ArmTerminalRestore(slave, original, "RESET");
    NoteTempFile(temp_file);
    // The handler's own message goes nowhere that the test prints.
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDERR_FILENO);
    raise(signal_number);
    return 0;
  });
  ChildEnd end;
  end.status = ran.wait_status;
  tcgetattr(slave, &end.modes);
  // The pty holds what the handler wrote; it is read without waiting.
  char buffer[256];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 100) > 0) {
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    end.tty_output.append(buffer, static_cast<size_t>(got));
  }
  close(master);
  close(slave);
  return end;
}

TEST(SignalHandlers, RemoveTheTempFileRestoreTheTerminalAndExitWith128PlusN) {
  // Every signal that would end the program by default, but for those a
  // fault of its own raises and SIGXFSZ and SIGPIPE, which are ignored.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                            SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT}) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    TempDir work;
    work.WriteFile(".ZAMBBS.DAT.tmp", "half saved");
    ChildEnd end = SignalChild(signal_number, true, (work.path() / ".ZAMBBS.DAT.tmp").string());
    ASSERT_TRUE(WIFEXITED(end.status)) << "ended by a signal instead of the handler";
    EXPECT_EQ(WEXITSTATUS(end.status), 128 + signal_number);
    EXPECT_FALSE(work.Exists(".ZAMBBS.DAT.tmp"));
    EXPECT_TRUE(end.modes.c_lflag & ECHO) << "echo not restored";
    EXPECT_TRUE(end.modes.c_lflag & ICANON) << "line editing not restored";
    EXPECT_NE(end.tty_output.find("RESET"), std::string::npos) << end.tty_output;
  }
}

// The scripted mode, or a terminal given back already: the temp file still
// goes, and the terminal is left as it is.
TEST(SignalHandlers, DisarmedTheyLeaveTheTerminalAlone) {
  TempDir work;
  work.WriteFile(".list.tmp", "half a list");
  ChildEnd end = SignalChild(SIGTERM, false, (work.path() / ".list.tmp").string());
  ASSERT_TRUE(WIFEXITED(end.status));
  EXPECT_EQ(WEXITSTATUS(end.status), 128 + SIGTERM);
  EXPECT_FALSE(work.Exists(".list.tmp"));
  EXPECT_FALSE(end.modes.c_lflag & ECHO);
  EXPECT_EQ(end.tty_output, "");
}

// A signal ignored before the handlers are installed (the program was
// started under nohup) gets none, and ResetSignalHandlers, in a child, does
// not give it its default action back; the others are handled and reset.
TEST(SignalHandlers, ASignalIgnoredAtTheStartStaysIgnored) {
  auto handler_of = [](int signal_number) {
    struct sigaction now {};
    sigaction(signal_number, nullptr, &now);
    return now.sa_handler;
  };
  const zambbs::testing::Finished ran = zambbs::testing::RunForked([&] {
    signal(SIGHUP, SIG_IGN);
    InstallSignalHandlers();
    if (handler_of(SIGHUP) != SIG_IGN) return 1;
    if (handler_of(SIGTERM) == SIG_DFL || handler_of(SIGTERM) == SIG_IGN) return 2;
    // Raised, it is dropped, and the child goes on.
    raise(SIGHUP);
    ResetSignalHandlers();
    if (handler_of(SIGHUP) != SIG_IGN) return 3;
    if (handler_of(SIGTERM) != SIG_DFL) return 4;
    return 0;
  });
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
}

}  // namespace
}  // namespace zambbs::host
