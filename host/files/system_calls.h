// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system calls of the host's files, made through one table so that a
// test can stand in front of them: force a fault at a chosen call (EINTR,
// ENOSPC at a write, EIO at an fsync or a rename) or note the order of the
// calls. Each call is the real one unless a test puts its own in place.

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
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  // The same relative to an open folder: a name without a folder in it.
  virtual int Openat(int folder, const char* name, int flags, mode_t mode);
  virtual int Renameat(int folder, const char* from, const char* to);
  virtual int Unlinkat(int folder, const char* name);
  virtual int Syncfs(int fd);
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
