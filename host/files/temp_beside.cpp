// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/temp_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

#include "host/files/system_calls.h"
#include "host/signals/eintr.h"
#include "host/signals/temp_files.h"

namespace zambbs::host {

namespace {

// Makes a temp file under a fresh name in the same folder as the file it stands beside, and
// recognises and removes those left behind. CreateTempBeside hands the caller the descriptor, the
// name and the registry slot. IsTempName judges a name by its shape alone; RemoveLeftoverTemp
// relies on that shape and checks type and owner before it unlinks.
constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kRandomChars = 6;
constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsRandomChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

UniqueFd CreateTempBeside(int folder, std::string_view name, std::string& temp, int& slot,
                          mode_t mode) {
  static std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid()));
  const size_t slash = name.rfind('/');
  // For dir/a.txt the head is dir/ and the stem a.txt, so the temp name is dir/.a.txt.tmp and six
  // random characters.
  const std::string_view head = name.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
  const std::string_view stem = name.substr(head.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.assign(head);
    temp += '.';
    temp += stem;
    temp += kTempMark;
    for (size_t i = 0; i < kRandomChars; ++i)
      temp.push_back(kChars[random() % (sizeof(kChars) - 1)]);
    // Noted before the file exists, so that a signal right after the open already finds it in the
    // registry.
    slot = NoteTempFile(folder, temp);
    UniqueFd fd(RetryOnEintr([&] {
      return Sys().Openat(folder, temp.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    }));
    if (fd.valid()) return fd;
    // Kept because ForgetTempFile may change errno, which the caller reads on failure.
    const int error_number = errno;
    ForgetTempFile(slot);
    slot = -1;
    // Only a name already taken is worth another draw.
    if (error_number != EEXIST) {
      errno = error_number;
      return fd;
    }
  }
  errno = EEXIST;
  return UniqueFd();
}

bool IsTempName(std::string_view name) {
  // "." NAME ".tmp" XXXXXX, NAME not empty.
  if (name.size() < 1 + 1 + kTempMark.size() + kRandomChars || name[0] != '.') return false;
  const std::string_view random = name.substr(name.size() - kRandomChars);
  for (char c : random) {
    if (!IsRandomChar(c)) return false;
  }
  return name.substr(name.size() - kRandomChars - kTempMark.size(), kTempMark.size()) == kTempMark;
}

bool RemoveLeftoverTemp(int folder, const std::string& name) {
  struct stat info {};
  if (Sys().Fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(info.st_mode)) return false;
  // A temp file of this program is made by its user, and given by a run as
  // root to the owner of the file it replaces: one of another owner is
  // someone else's file that only looks like one.
  if (info.st_uid != geteuid()) {
    // For .list.tmpAb3dE9, 15 characters long, this takes 15 - 1 - 4 - 6 = 4 characters from index
    // 1: list. A name shorter than its fixed parts would wrap the subtraction, so it must be one
    // IsTempName accepts.
    const std::string replaced = name.substr(1, name.size() - 1 - kTempMark.size() - kRandomChars);
    struct stat old {};
    if (Sys().Fstatat(folder, replaced.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(old.st_mode) || old.st_uid != info.st_uid) {
      return false;
    }
  }
  return Sys().Unlinkat(folder, name.c_str()) == 0;
}

}  // namespace zambbs::host
