// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/data_folders.h"
#include "host/files/errno_faults.h"
#include "host/files/unique_fd.h"
#include "host/posix_file_system.h"
#include "host/real_tick_clock.h"
#include "host/scripted_keyboard.h"
#include "host/signals/signal_handlers.h"
#include "host/summary_line.h"
#include "host/terminal/curses_terminal.h"
#include "host/terminal/screen_text.h"
#include "host/terminal/terminal_check.h"

namespace zambbs::host {

namespace {

// Whether all of text was written; errno tells why not.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// The final screen onto stdout. A reader that has gone away (a closed pipe)
// wanted no more of it; any other failure, such as a full disk under a
// redirection, is said on stderr, since the screen was meant to be kept.
// The run's own result stands either way: its lists are made or not.
// False when the text was lost.
bool WriteScreenToStdout(const std::string& text) {
  std::fflush(stdout);
  if (WriteAll(STDOUT_FILENO, text) || errno == EPIPE) return true;
  Fault lost = FaultFromErrno(errno, "");
  WriteAll(STDERR_FILENO, "zambbs: " + lost.message() + " writing the final screen to stdout\n");
  return false;
}

// The report names outside text (a path typed or read from a file), so its
// control bytes are written escaped: an ESC must not reach the terminal.
// The host file of a fault on a disc is written as the host names it.
// False when the report could not be written. A fault on a path is
// followed by what that path is on the host, and what would make a place
// that is missing.
bool ReportFault(const std::optional<Fault>& fatal, TextForm form, const PosixFileSystem& files,
                 const RunTally& tally) {
  if (!fatal) return true;
  std::string line = "zambbs: " + EscapedText(fatal->message(), form);
  if (!fatal->path.empty()) line += ": " + EscapedText(fatal->path, form);
  if (!fatal->host_file.empty()) line += " on " + EscapedHostText(fatal->host_file);
  line.push_back('\n');
  // A fault on a disc names its image or drive already.
  if (!fatal->path.empty() && fatal->host_file.empty()) {
    const bool not_found =
        fatal->kind == FaultKind::kPathNotFound || fatal->kind == FaultKind::kFileNotFound;
    if (std::string where = files.DescribeOnHost(fatal->path, tally.out_dir, not_found);
        !where.empty()) {
      line += "zambbs: " + where + "\n";
    }
  }
  return WriteAll(STDERR_FILENO, line);
}

// The summary line for a log: stdout is no terminal.
std::string LogSummary(const PosixFileSystem& files, const RunTally& tally, bool stopped) {
  if (isatty(STDOUT_FILENO)) return "";
  std::string host_out_dir;
  if (!tally.out_dir.empty()) {
    Result<std::filesystem::path> resolved = files.Resolve(tally.out_dir);
    std::error_code error;
    if (resolved.ok() && std::filesystem::is_directory(resolved.value(), error)) {
      host_out_dir = resolved.value().string();
    }
  }
  return SummaryLine(tally, stopped, std::time(nullptr), host_out_dir);
}

// The end of a run: the final screen on stdout, then the fault with its
// hints on stderr, then the summary line for a log, so that a log of both
// streams ends with its dated line. Quiet with stdout no terminal, only the
// fault. False when any of it could not be written; a stdout that lost the
// screen is not tried again for the summary.
bool WriteRunEnd(const std::string& screen, const std::optional<Fault>& fatal, TextForm form,
                 const PosixFileSystem& files, const RunTally& tally, bool quiet) {
  const bool shown = !quiet || isatty(STDOUT_FILENO);
  bool written = !shown || WriteScreenToStdout(screen);
  const bool reported = ReportFault(fatal, form, files, tally);
  if (shown && written) {
    written = WriteScreenToStdout(LogSummary(files, tally, fatal.has_value()));
  }
  return reported && written;
}

// A path as the complaints show it: quoted, control characters and bytes
// that are not UTF-8 escaped, so that none reaches the terminal.
// Built by appending: g++ 12 at -O3 warns (-Wrestrict) without cause on
// a string literal added to a temporary string.
std::string QuotedPath(const std::filesystem::path& path) {
  std::string quoted(1, '\'');
  quoted += EscapedHostText(path.native());
  quoted += '\'';
  return quoted;
}

// A batch run: ENTER at the starting prompt, on the layout screen and on the
// options screen.
constexpr std::string_view kBatchKeys = "\r\r\r";

std::filesystem::path CurrentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : current;
}

PosixFileSystem MakeFileSystem(const HostOptions& options) {
  return PosixFileSystem(CurrentDirectory(), options.drives, ShippedLayoutsFolder());
}

class TerminalHost final : public Host {
 public:
  TerminalHost(std::unique_ptr<CursesTerminal> terminal, const HostOptions& options)
      : terminal_(std::move(terminal)), files_(MakeFileSystem(options)), quiet_(options.quiet) {}

  Terminal& terminal() override { return *terminal_; }
  TickClock& clock() override { return clock_; }
  FileSystem& files() override { return files_; }

  bool Finish(const Screen& final_screen, const std::optional<Fault>& fatal,
              const RunTally& tally) override {
    terminal_->End();
    // The alternate screen is gone with endwin; what the run ended with is
    // printed into the shell so that it stays readable in the scrollback.
    TextForm form = terminal_->utf8() ? TextForm::kUtf8 : TextForm::kAscii;
    return WriteRunEnd(ScreenForShell(final_screen, form, false), fatal, form, files_, tally,
                       quiet_);
  }

 private:
  std::unique_ptr<CursesTerminal> terminal_;
  RealTickClock clock_;
  PosixFileSystem files_;
  bool quiet_ = false;
};

class ScriptedHost final : public Host {
 public:
  explicit ScriptedHost(const HostOptions& options)
      : keyboard_(options.batch ? ScriptedKeyboard(kBatchKeys) : ScriptedKeyboard(STDIN_FILENO)),
        files_(MakeFileSystem(options)),
        quiet_(options.quiet) {}

  Terminal& terminal() override { return keyboard_; }
  TickClock& clock() override { return clock_; }
  FileSystem& files() override { return files_; }

  bool Finish(const Screen& final_screen, const std::optional<Fault>& fatal,
              const RunTally& tally) override {
    // Someone watching sees the screen as it would have shown; a log gets
    // the rows that show anything, byte for byte but for the control bytes,
    // so that it shows where the run stopped.
    const TextForm screen_form = isatty(STDOUT_FILENO) ? TextForm::kUtf8 : TextForm::kRawBytes;
    return WriteRunEnd(ScreenForShell(final_screen, screen_form, false), fatal, LocaleTextForm(),
                       files_, tally, quiet_);
  }

 private:
  ScriptedKeyboard keyboard_;
  RealTickClock clock_;
  PosixFileSystem files_;
  bool quiet_ = false;
};

// A standard descriptor that was closed would be taken by the first file
// the program opens, and keys would be read from it or the report written
// into it; /dev/null holds the place instead.
void KeepStandardDescriptorsTaken() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    UniqueFd null_fd(open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
    // Opened as fd itself, it holds the place as it is.
    if (null_fd.get() == fd) {
      null_fd.release();
    } else if (null_fd.valid()) {
      dup2(null_fd.get(), fd);
    }
  }
}

}  // namespace

std::string HostFileForScreen(const Fault& fault) { return HostTextForScreen(fault.host_file); }

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

std::string EnterRunFolder(HostOptions& options) {
  for (auto& [letter, path] : options.drives) {
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(path, error);
    struct stat info {};
    if (error || stat(whole.c_str(), &info) != 0) {
      return "drive " + std::string(1, letter) + ": " + QuotedPath(path) + ": " +
             std::strerror(error ? error.value() : errno);
    }
    path = whole;
  }
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
    return "cannot change to directory " + QuotedPath(options.directory) + ": " +
           std::strerror(errno);
  }
  return "";
}

std::string TerminalProblem(const HostOptions& options) {
  if (options.batch || !isatty(STDIN_FILENO)) return "";
  return ScreenTerminalProblem(STDIN_FILENO);
}

std::unique_ptr<Host> StartHost(const HostOptions& options) {
  KeepStandardDescriptorsTaken();
  std::setlocale(LC_ALL, "");
  // A file that reaches the size limit then fails its write with EFBIG,
  // which is reported as a full disk, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  IgnoreBrokenPipes();
  // In both modes: a signal removes the temporary files in progress.
  InstallSignalHandlers();
  if (!options.batch && isatty(STDIN_FILENO)) {
    if (std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open()) {
      return std::make_unique<TerminalHost>(std::move(terminal), options);
    }
    WriteAll(STDERR_FILENO,
             "zambbs: this terminal cannot be used (check TERM); reading keys as typed lines\n");
  }
  return std::make_unique<ScriptedHost>(options);
}

}  // namespace zambbs::host
