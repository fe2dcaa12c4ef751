// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace zambbs::host {

namespace {

// Passes each call on to the system function and hands back its result, leaving errno for the
// caller to read. Callers come through Sys(), which picks the object in in_use, or the one built
// here on first use while in_use is null. SystemCallsInPlace swaps that pointer, which is one for
// the whole program and has no lock.
SystemCalls& Real() {
  static SystemCalls real;
  return real;
}

SystemCalls* in_use = nullptr;

}  // namespace

int SystemCalls::Open(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int SystemCalls::Close(int fd) { return close(fd); }
ssize_t SystemCalls::Write(int fd, const void* data, size_t size) { return write(fd, data, size); }
ssize_t SystemCalls::Pread(int fd, void* data, size_t size, off_t offset) {
  return pread(fd, data, size, offset);
}
// With no output offset given, the kernel writes at out_fd's own position and moves it on, which
// PosixOutputFile relies on when it asks Lseek where the file ends. The source is read at
// in_offset, which leaves in_fd's position alone.
ssize_t SystemCalls::CopyFileRange(int in_fd, off_t* in_offset, int out_fd, size_t size) {
  return copy_file_range(in_fd, in_offset, out_fd, nullptr, size, 0);
}
off_t SystemCalls::Lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }
// Starts the write-out of dirty pages in the range; unlike Fsync it does not make them durable.
int SystemCalls::SyncFileRange(int fd, off_t offset, off_t size) {
  return sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}
int SystemCalls::Fsync(int fd) { return fsync(fd); }
int SystemCalls::Fstat(int fd, struct stat* info) { return fstat(fd, info); }
int SystemCalls::Fstatat(int folder, const char* name, struct stat* info, int flags) {
  return fstatat(folder, name, info, flags);
}
int SystemCalls::Ftruncate(int fd, off_t length) { return ftruncate(fd, length); }
int SystemCalls::Fchown(int fd, uid_t owner, gid_t group) { return fchown(fd, owner, group); }
int SystemCalls::Fchmod(int fd, mode_t mode) { return fchmod(fd, mode); }
int SystemCalls::Rename(const char* from, const char* to) { return rename(from, to); }
int SystemCalls::Unlink(const char* path) { return unlink(path); }
int SystemCalls::Openat(int folder, const char* name, int flags, mode_t mode) {
  return openat(folder, name, flags, mode);
}
int SystemCalls::Renameat(int folder, const char* from, const char* to) {
  return renameat(folder, from, folder, to);
}
int SystemCalls::Unlinkat(int folder, const char* name) { return unlinkat(folder, name, 0); }
int SystemCalls::Syncfs(int fd) { return syncfs(fd); }
ssize_t SystemCalls::Getdents(int fd, void* buffer, size_t size) {
  return getdents64(fd, buffer, size);
}
// A null buffer of size 0 asks for the attribute's length only.
ssize_t SystemCalls::Fgetxattr(int fd, const char* name) { return fgetxattr(fd, name, nullptr, 0); }

SystemCalls& Sys() { return in_use != nullptr ? *in_use : Real(); }

// The old pointer is kept before in_use changes, so nested objects unwind correctly when they go
// in reverse order.
SystemCallsInPlace::SystemCallsInPlace(SystemCalls& calls) : before_(in_use) { in_use = &calls; }
SystemCallsInPlace::~SystemCallsInPlace() { in_use = before_; }

}  // namespace zambbs::host
