// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders a run opens files in, each held open for the run, and a file's
// place in one: files are opened, made, renamed and removed relative to the
// held folder, so a folder renamed or swapped for a link meanwhile gets
// nothing in another place.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "host/files/unique_fd.h"

namespace zambbs::host {

// The umask of the program, which it never changes; read once.
mode_t ProcessUmask();

struct HeldFolder {
  UniqueFd fd;
  // Its file system, mode and group when it was first held. Permission
  // checks go by mode bits alone: a folder without any write bit is
  // read-only for everyone, root included, as a write-protected disc is
  // under DOS.
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  gid_t group = 0;
  // Whether the temp files of an earlier run have been looked for in it.
  bool swept = false;
  std::optional<bool> plain_modes;

  // Whether a file made in it gets the mode asked for less the umask: the
  // folder has no default ACL. Asked of the system once; false when that
  // cannot be told.
  bool NewFilesTakeTheUmask();

  // The folder at host path folder, held: read access where it has it, so
  // that it can be listed and its file system flushed through the
  // descriptor, else only entered. Nothing when it is no folder or cannot
  // be opened.
  static std::shared_ptr<HeldFolder> Open(const std::string& folder);
};

// A file by its folder, held open, and its name there. A folder that could
// not be held (it has gone since it was listed) leaves the whole path in
// name, relative to the current directory, which then gives the fault.
struct FileInFolder {
  std::shared_ptr<HeldFolder> held;
  int folder = AT_FDCWD;
  std::string folder_path;
  std::string name;

  // Every open is non-blocking, so that a FIFO or a device in place of a
  // file cannot hold the program in open(2); what was opened is then
  // checked to be a regular file, for which O_NONBLOCK changes nothing.
  static constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

  UniqueFd Open(int flags, mode_t mode = 0666) const;
  // stat of the name; of a link itself with AT_SYMLINK_NOFOLLOW.
  bool Stat(struct stat& info, int flags = 0) const;
  bool FolderIsReadOnly() const;
  // The held folder's descriptor, shared with the folder; nothing when the
  // folder is not held.
  std::shared_ptr<UniqueFd> HeldFd() const;
};

}  // namespace zambbs::host
