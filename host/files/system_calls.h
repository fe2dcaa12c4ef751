// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system calls of the host's files, made through one table so that a
// test can stand in front of them: force a fault at a chosen call (EINTR,
// ENOSPC at a write, EIO at an fsync or a rename) or note the order of the
// calls. Each call is the real one unless a test puts its own in place.
// Every call the files room and the file system of a run make on a file
// or folder goes through here, listing a folder included; the one
// exception is realpath(3), by which the file system finds the file a
// symlink leads to before it replaces it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace zambbs::host {

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual ssize_t Pread(int fd, void* data, size_t size, off_t offset);
  virtual ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, size_t size);
  virtual off_t Lseek(int fd, off_t offset, int whence);
  virtual int SyncFileRange(int fd, off_t offset, off_t size);
  virtual int Fsync(int fd);
  virtual int Fstat(int fd, struct stat* info);
  // stat of name in folder (AT_FDCWD: a path of its own); flags as for
  // fstatat, such as AT_SYMLINK_NOFOLLOW.
  virtual int Fstatat(int folder, const char* name, struct stat* info, int flags);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  // The same relative to an open folder: a name without a folder in it.
  virtual int Openat(int folder, const char* name, int flags, mode_t mode);
  virtual int Renameat(int folder, const char* from, const char* to);
  virtual int Unlinkat(int folder, const char* name);
  virtual int Syncfs(int fd);
  // The next entries of the open folder fd (getdents64): bytes filled, 0
  // at its end.
  virtual ssize_t Getdents(int fd, void* buffer, size_t size);
  // The size of the extended attribute name of fd; -1 and errno ENODATA
  // when it has none.
  virtual ssize_t Fgetxattr(int fd, const char* name);
};

// The calls in use: the real ones, or a test's.
SystemCalls& Sys();

// Puts calls in place of those in use for the life of the object, for a
// test; the ones before come back when it goes.
class SystemCallsInPlace {
 public:
  explicit SystemCallsInPlace(SystemCalls& calls);
  ~SystemCallsInPlace();
  SystemCallsInPlace(const SystemCallsInPlace&) = delete;
  SystemCallsInPlace& operator=(const SystemCallsInPlace&) = delete;

 private:
  SystemCalls* before_;
};

}  // namespace zambbs::host
