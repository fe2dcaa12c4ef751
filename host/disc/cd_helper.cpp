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
#include <fstream>
#include <string_view>

#include "host/files/dos_path.h"
#include "host/signals/signal_handlers.h"

// Set in sanitizer builds only: what the runtime calls when it reports an
// error and ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

constexpr size_t kWindowSize = size_t{CdHelper::kMaxSectorsPerRead} * CdLibraryDisc::kSectorSize;
// Bounds on what a listing may hold, past any real disc's.
constexpr uint32_t kMaxPathLength = 64 * 1024;
constexpr uint32_t kMaxEntries = 1u << 20;
constexpr uint32_t kMaxNameLength = 4096;

enum Request : char { kList = 'L', kRead = 'R' };

void PutU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<char*>(&value), 4); }
void PutU64(std::string& out, uint64_t value) { out.append(reinterpret_cast<char*>(&value), 8); }

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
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
    const ssize_t got = recv(fd, at, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// Where the image the program opened is, in the helper.
constexpr int kImageFd = 4;
constexpr char kImagePath[] = "/proc/self/fd/4";

// A regular file or block device at path, opened as the program opens its
// files: without waiting on a FIFO or a device, never as a terminal.
bool IsPlainDataFile(const fs::path& path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  return fd.valid() && fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether every data file a cue sheet names (its FILE lines, taken beside
// it) is a regular file: one that is a FIFO or a device would hold the
// libraries in open(2).
bool CueFilesArePlain(const fs::path& cue) {
  std::ifstream sheet(kImagePath);
  std::string line;
  while (std::getline(sheet, line)) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.size() - at < 5 ||
        !EqualsIgnoringAsciiCase(std::string_view(line).substr(at, 5), "FILE ")) {
      continue;
    }
    at = line.find_first_not_of(" \t", at + 5);
    if (at == std::string::npos) return false;
    std::string name;
    if (line[at] == '"') {
      const size_t end = line.find('"', at + 1);
      if (end == std::string::npos) return false;
      name = line.substr(at + 1, end - at - 1);
    } else {
      name = line.substr(at, line.find_first_of(" \t\r", at) - at);
    }
    if (!IsPlainDataFile(name.starts_with('/') ? fs::path(name) : cue.parent_path() / name)) {
      return false;
    }
  }
  return true;
}

// The helper's side: answers requests until the program closes its end.
// The image is the open file kImageFd; a cue sheet is read by its name,
// since the libraries find its data files beside it, once those are known
// to be regular files.
void Serve(int fd, char* window, const fs::path& path) {
  const bool cue = EqualsIgnoringAsciiCase(path.extension().string(), ".cue");
  std::unique_ptr<CdLibraryDisc> disc;
  if (!cue) {
    disc = CdLibraryDisc::Open(kImagePath, path);
  } else if (CueFilesArePlain(path)) {
    disc = CdLibraryDisc::Open(path);
  }
  std::string opening(1, disc ? 1 : 0);
  if (disc) {
    std::optional<CdLibraryDisc::Framing> framing = disc->DirectFraming();
    struct stat info {};
    opening.push_back(framing && framing->file.size() <= kMaxPathLength &&
                              stat(framing->file.c_str(), &info) == 0
                          ? 1
                          : 0);
    if (opening.back() == 1) {
      PutU32(opening, framing->frame_size);
      PutU32(opening, framing->data_offset);
      PutU64(opening, static_cast<uint64_t>(info.st_dev));
      PutU64(opening, static_cast<uint64_t>(info.st_ino));
      PutU32(opening, static_cast<uint32_t>(framing->file.size()));
      opening += framing->file;
    }
  }
  if (!SendAll(fd, opening.data(), opening.size()) || !disc) return;
  while (true) {
    char request = 0;
    if (!ReceiveAll(fd, &request, 1)) return;
    std::string answer;
    if (request == kList) {
      uint32_t length = 0;
      if (!ReceiveAll(fd, &length, 4) || length > kMaxPathLength) return;
      std::string disc_path(length, '\0');
      if (!ReceiveAll(fd, disc_path.data(), length)) return;
      std::optional<std::vector<CdEntry>> entries = disc->ListFolder(disc_path);
      const bool ok = entries && entries->size() <= kMaxEntries;
      answer.push_back(ok ? 1 : 0);
      if (ok) {
        PutU32(answer, static_cast<uint32_t>(entries->size()));
        for (const CdEntry& entry : *entries) {
          const std::string name = entry.disc_name.substr(0, kMaxNameLength);
          answer.push_back(entry.is_folder ? 1 : 0);
          PutU32(answer, entry.first_sector);
          PutU64(answer, entry.size);
          PutU32(answer, static_cast<uint32_t>(name.size()));
          answer += name;
        }
      }
    } else if (request == kRead) {
      uint32_t where[2] = {0, 0};
      if (!ReceiveAll(fd, where, sizeof where)) return;
      const bool ok =
          where[1] <= CdHelper::kMaxSectorsPerRead && disc->ReadSectors(where[0], where[1], window);
      answer.push_back(ok ? 1 : 0);
    } else {
      return;
    }
    if (!SendAll(fd, answer.data(), answer.size())) return;
  }
}

// The helper holds nothing of the program's: no terminal, no files, no
// signal handlers; it ends with the program, and the keyboard's signals are
// the program's to act on.
[[noreturn]] void RunHelper(int fd, int image, char* window, const fs::path& path, pid_t program) {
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
  // The socket and the image out of the way first, so that neither is
  // closed by the moves below: then the socket is 3 and the image 4.
  const int socket_fd = fcntl(fd, F_DUPFD, 10);
  const int image_fd = fcntl(image, F_DUPFD, 10);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (socket_fd < 0 || image_fd < 0 || null_fd < 0) _exit(1);
  for (int i = 0; i < 3; ++i) dup2(null_fd, i);
  if (dup2(socket_fd, 3) < 0 || dup2(image_fd, kImageFd) < 0) _exit(1);
  close_range(kImageFd + 1, ~0u, 0);
  Serve(3, window, path);
  _exit(0);
}

}  // namespace

std::unique_ptr<CdHelper> CdHelper::Start(const fs::path& path, int image) {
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
    RunHelper(helper_end.get(), image, window.get(), path, program);
  }
  static_cast<void>(helper_end.Close());
  if (pid < 0) return nullptr;
  std::unique_ptr<CdHelper> helper(new CdHelper(pid, std::move(program_end), std::move(window)));
  char framed = 0;
  if (!helper->Answer() || !helper->Receive(&framed, 1)) return nullptr;
  if (framed == 1) {
    CdLibraryDisc::Framing framing;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t length = 0;
    if (!helper->Receive(&framing.frame_size, 4) || !helper->Receive(&framing.data_offset, 4) ||
        !helper->Receive(&device, 8) || !helper->Receive(&inode, 8) ||
        !helper->Receive(&length, 4) || length > kMaxPathLength) {
      return nullptr;
    }
    helper->framing_device_ = static_cast<dev_t>(device);
    helper->framing_inode_ = static_cast<ino_t>(inode);
    framing.file.resize(length);
    if (!helper->Receive(framing.file.data(), length)) return nullptr;
    helper->framing_ = std::move(framing);
  }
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
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

bool CdHelper::Receive(void* data, size_t size) {
  if (!socket_.valid()) return false;
  char* at = static_cast<char*>(data);
  const auto deadline = std::min(std::chrono::steady_clock::now() + kAnswerTimeout, disc_deadline_);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{socket_.get(), POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      Stop();
      return false;
    }
    const ssize_t got = recv(socket_.get(), at, size, 0);
    if (got < 0 && errno == EINTR) continue;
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

std::optional<std::vector<CdEntry>> CdHelper::ListFolder(const std::string& disc_path) {
  std::string request(1, kList);
  PutU32(request, static_cast<uint32_t>(disc_path.size()));
  request += disc_path;
  if (disc_path.size() > kMaxPathLength || !Send(request) || !Answer()) return std::nullopt;
  uint32_t count = 0;
  if (!Receive(&count, 4) || count > kMaxEntries) return std::nullopt;
  std::vector<CdEntry> entries(count);
  for (CdEntry& entry : entries) {
    char is_folder = 0;
    uint32_t name_length = 0;
    if (!Receive(&is_folder, 1) || !Receive(&entry.first_sector, 4) || !Receive(&entry.size, 8) ||
        !Receive(&name_length, 4) || name_length > kMaxNameLength) {
      Stop();
      return std::nullopt;
    }
    entry.is_folder = is_folder == 1;
    entry.disc_name.resize(name_length);
    if (!Receive(entry.disc_name.data(), name_length)) return std::nullopt;
  }
  return entries;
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
