// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cd_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/signals/eintr.h"
#include "host/signals/signal_handlers.h"

// Set in sanitizer builds only: what the runtime calls when it reports an
// error and ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

constexpr size_t kWindowSize = size_t{CdHelper::kMaxSectorsPerRead} * CdLibraryDisc::kSectorSize;
enum Request : char { kRead = 'R' };

void PutU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<char*>(&value), 4); }
void PutU64(std::string& out, uint64_t value) { out.append(reinterpret_cast<char*>(&value), 8); }

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = RetryOnEintr([&] { return send(fd, data, size, MSG_NOSIGNAL); });
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Blocking reads for the helper, whose only peer is the program.
bool ReceiveAll(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = RetryOnEintr([&] { return recv(fd, at, size, 0); });
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// The helper's side: opens the disc from its inputs, answers whether the
// libraries read a volume there and how its sectors lie, then answers
// requests until the program closes its end.
void Serve(int fd, char* window, const fs::path& library_path, const fs::path& kind_name) {
  std::unique_ptr<CdLibraryDisc> disc = CdLibraryDisc::Open(library_path, kind_name);
  std::string answer(1, disc ? 1 : 0);
  if (disc) {
    std::optional<CdLibraryDisc::Framing> framing = disc->DirectFraming();
    struct stat info {};
    answer.push_back(framing && stat(framing->file.c_str(), &info) == 0 ? 1 : 0);
    if (answer.back() == 1) {
      PutU32(answer, framing->frame_size);
      PutU32(answer, framing->data_offset);
      PutU64(answer, static_cast<uint64_t>(info.st_dev));
      PutU64(answer, static_cast<uint64_t>(info.st_ino));
    }
  }
  if (!SendAll(fd, answer.data(), answer.size()) || !disc) return;
  while (true) {
    char request = 0;
    if (!ReceiveAll(fd, &request, 1) || request != kRead) return;
    uint32_t where[2] = {0, 0};
    if (!ReceiveAll(fd, where, sizeof where)) return;
    const char ok =
        where[1] <= CdHelper::kMaxSectorsPerRead && disc->ReadSectors(where[0], where[1], window)
            ? 1
            : 0;
    if (!SendAll(fd, &ok, 1)) return;
  }
}

// The helper holds nothing of the program's: no terminal, no files, no
// signal handlers; it ends with the program, and the keyboard's signals are
// the program's to act on.
[[noreturn]] void RunHelper(int fd, const CdHelper::Inputs& inputs, char* window, pid_t program) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != program) _exit(1);
  ResetSignalHandlers();
  for (int signal_number : {SIGINT, SIGQUIT, SIGTSTP, SIGHUP, SIGPIPE}) {
    signal(signal_number, SIG_IGN);
  }
  // A crash inside the libraries ends the helper at once and says nothing:
  // no handler of the program's (or of a test rig's) runs in it.
  for (int signal_number : {SIGTERM, SIGWINCH, SIGCHLD, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                            SIGABRT, SIGSYS, SIGTRAP}) {
    signal(signal_number, SIG_DFL);
  }
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The socket and the inputs out of the way first, above every place
  // they move to, so that none is closed by the moves below: then the
  // socket is 3 and the inputs follow from kFirstInput.
  const int above = CdHelper::kFirstInput + static_cast<int>(inputs.fds.size());
  const int socket_fd = fcntl(fd, F_DUPFD, above);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (socket_fd < 0 || null_fd < 0) _exit(1);
  std::vector<int> moved;
  for (int input : inputs.fds) {
    moved.push_back(input < 0 ? -1 : fcntl(input, F_DUPFD, above));
    if (input >= 0 && moved.back() < 0) _exit(1);
  }
  for (int i = 0; i < 3; ++i) dup2(null_fd, i);
  if (dup2(socket_fd, 3) < 0) _exit(1);
  for (size_t i = 0; i < moved.size(); ++i) {
    const int place = CdHelper::kFirstInput + static_cast<int>(i);
    if (moved[i] < 0) {
      close_range(static_cast<unsigned>(place), static_cast<unsigned>(place), 0);
    } else if (dup2(moved[i], place) < 0) {
      _exit(1);
    }
  }
  close_range(static_cast<unsigned>(above), ~0u, 0);
  Serve(3, window, inputs.library_path, inputs.kind_name);
  _exit(0);
}

// The deadline of the run's disc work, unset until the first helper starts.
std::optional<std::chrono::steady_clock::time_point>& RunDeadlineSlot() {
  static std::optional<std::chrono::steady_clock::time_point> deadline;
  return deadline;
}

}  // namespace

std::chrono::steady_clock::time_point CdHelper::RunDeadline() {
  std::optional<std::chrono::steady_clock::time_point>& deadline = RunDeadlineSlot();
  if (!deadline) deadline = std::chrono::steady_clock::now() + kRunTimeout;
  return *deadline;
}

void CdHelper::RestartRunDeadline() { RunDeadlineSlot().reset(); }

std::unique_ptr<CdHelper> CdHelper::Start(const Inputs& inputs, Opened* opened) {
  Opened ignored = Opened::kFailed;
  Opened& how = opened ? *opened : ignored;
  how = Opened::kFailed;
  static_cast<void>(RunDeadline());
  UniqueMapping window = UniqueMapping::SharedAnonymous(kWindowSize);
  if (!window.valid()) return nullptr;
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  UniqueFd program_end(ends[0]);
  UniqueFd helper_end(ends[1]);
  const pid_t program = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    static_cast<void>(program_end.Close());
    RunHelper(helper_end.get(), inputs, window.get(), program);
  }
  static_cast<void>(helper_end.Close());
  if (pid < 0) return nullptr;
  std::unique_ptr<CdHelper> helper(new CdHelper(pid, std::move(program_end), std::move(window)));
  char read_volume = 0;
  if (!helper->Receive(&read_volume, 1)) return nullptr;
  if (read_volume != 1) {
    how = Opened::kNoDisc;
    return nullptr;
  }
  char framed = 0;
  if (!helper->Receive(&framed, 1)) return nullptr;
  if (framed == 1) {
    CdLibraryDisc::Framing framing;
    uint64_t device = 0;
    uint64_t inode = 0;
    if (!helper->Receive(&framing.frame_size, 4) || !helper->Receive(&framing.data_offset, 4) ||
        !helper->Receive(&device, 8) || !helper->Receive(&inode, 8)) {
      return nullptr;
    }
    helper->framing_device_ = static_cast<dev_t>(device);
    helper->framing_inode_ = static_cast<ino_t>(inode);
    helper->framing_ = std::move(framing);
  }
  how = Opened::kDisc;
  return helper;
}

// The helper ends before the window it shares goes.
CdHelper::~CdHelper() { Stop(); }

void CdHelper::Stop() {
  static_cast<void>(socket_.Close());
  if (pid_ > 0) {
    // Closing the socket ends a helper waiting for a request; one that is
    // busy or hung is ended here.
    kill(pid_, SIGKILL);
    static_cast<void>(RetryOnEintr([&] { return waitpid(pid_, nullptr, 0); }));
    pid_ = -1;
  }
}

bool CdHelper::Receive(void* data, size_t size) {
  if (!socket_.valid()) return false;
  char* at = static_cast<char*>(data);
  const auto deadline = std::min(std::chrono::steady_clock::now() + kAnswerTimeout, RunDeadline());
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{socket_.get(), POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    // Interrupted, the wait starts again with what is left of the deadline.
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      Stop();
      return false;
    }
    const ssize_t got = RetryOnEintr([&] { return recv(socket_.get(), at, size, 0); });
    if (got <= 0) {
      Stop();
      return false;
    }
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool CdHelper::Send(const std::string& bytes) {
  if (!socket_.valid()) return false;
  if (SendAll(socket_.get(), bytes.data(), bytes.size())) return true;
  Stop();
  return false;
}

bool CdHelper::Answer() {
  char ok = 0;
  return Receive(&ok, 1) && ok == 1;
}

bool CdHelper::ReadSectors(uint32_t first, uint32_t count, char* buffer) {
  if (count > kMaxSectorsPerRead) return false;
  std::string request(1, kRead);
  PutU32(request, first);
  PutU32(request, count);
  if (!Send(request) || !Answer()) return false;
  std::memcpy(buffer, window_.get(), size_t{count} * CdLibraryDisc::kSectorSize);
  return true;
}

}  // namespace zambbs::host
