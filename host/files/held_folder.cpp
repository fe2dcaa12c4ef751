// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/held_folder.h"

#include <cerrno>

#include "host/files/system_calls.h"
#include "host/signals/eintr.h"

namespace zambbs::host {

namespace {

// Opens a folder once, keeps its descriptor with what fstat said of it, and reaches files by name
// relative to a folder descriptor. HeldFolder::Open fills the record that FileInFolder later
// consults; where no folder is held, FolderIsReadOnly asks for the mode by path instead.
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

}  // namespace

std::shared_ptr<HeldFolder> HeldFolder::Open(const std::string& folder) {
  constexpr int kFlags = O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  UniqueFd opened(RetryOnEintr([&] { return Sys().Open(folder.c_str(), O_RDONLY | kFlags, 0); }));
  // A folder that may be entered but not read gives EACCES; O_PATH needs no read permission on it,
  // and the descriptor still serves fstat and openat.
  if (!opened.valid() && errno == EACCES) {
    opened = UniqueFd(Sys().Open(folder.c_str(), O_PATH | kFlags, 0));
  }
  struct stat info {};
  if (!opened.valid() || Sys().Fstat(opened.get(), &info) != 0) return nullptr;
  auto held = std::make_shared<HeldFolder>();
  held->fd = std::move(opened);
  held->device = info.st_dev;
  held->inode = info.st_ino;
  held->mode = info.st_mode;
  held->group = info.st_gid;
  return held;
}

mode_t ProcessUmask() {
  static const mode_t mask = [] {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t old = umask(0);
    umask(old);
    return old;
  }();
  return mask;
}

bool HeldFolder::NewFilesTakeTheUmask() {
  if (!plain_modes) {
    // No default ACL (ENODATA), or none on this file system (ENOTSUP).
    const bool none = Sys().Fgetxattr(fd.get(), "system.posix_acl_default") < 0 &&
                      (errno == ENODATA || errno == ENOTSUP);
    // Any other failure, such as EBADF from an O_PATH descriptor, gives false.
    plain_modes = none;
  }
  return *plain_modes;
}

UniqueFd FileInFolder::Open(int flags, mode_t mode) const {
  return UniqueFd(
      RetryOnEintr([&] { return Sys().Openat(folder, name.c_str(), flags | kOpenFlags, mode); }));
}

bool FileInFolder::Stat(struct stat& info, int flags) const {
  return Sys().Fstatat(folder, name.c_str(), &info, flags) == 0;
}

bool FileInFolder::FolderIsReadOnly() const {
  if (held != nullptr) return (held->mode & kAnyWriteBit) == 0;
  struct stat info {};
  return Sys().Fstatat(AT_FDCWD, folder_path.c_str(), &info, 0) == 0 &&
         (info.st_mode & kAnyWriteBit) == 0;
}

std::shared_ptr<UniqueFd> FileInFolder::HeldFd() const {
  // Points at fd but shares ownership of the whole HeldFolder, so the folder lives as long as the
  // result does.
  return held ? std::shared_ptr<UniqueFd>(held, &held->fd) : nullptr;
}

}  // namespace zambbs::host
