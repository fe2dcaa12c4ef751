// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/files/errno_faults.h"
#include "host/files/posix_files.h"
#include "host/files/system_calls.h"
#include "host/signals/eintr.h"

namespace zambbs::host {

PosixInputFile::PosixInputFile(UniqueFd fd, uint64_t size, std::string dos_path,
                               std::optional<FileIdentity> identity)
    : PosixInputFile(std::make_shared<UniqueFd>(std::move(fd)), size, std::move(dos_path),
                     identity) {}

PosixInputFile::PosixInputFile(std::shared_ptr<UniqueFd> fd, uint64_t size, std::string dos_path,
                               std::optional<FileIdentity> identity)
    : input_{std::move(fd), std::move(dos_path), 0, identity}, size_(size) {}

Result<size_t> PosixInputFile::Read(char* buffer, size_t size) {
  ASSIGN_OR_RETURN(size_t got, ReadAt(input_.position, buffer, size));
  input_.position += got;
  return got;
}

Result<size_t> PosixInputFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
  if (size == 0) return size_t{0};
  // A window no larger than the file (a small catalogue's is its size):
  // one read fills it, and no window of the whole size is allocated for it.
  const size_t capacity =
      static_cast<size_t>(std::clamp<uint64_t>(size_, kMinimumWindow, uint64_t{kWindowSize}));
  // Large reads gain nothing from the window and go straight to the file.
  if (size >= kWindowSize / 2 || size > capacity) return ReadFromFile(offset, buffer, size);

  bool inside = offset >= window_offset_ && offset + size <= window_offset_ + window_length_;
  if (!inside) {
    if (!window_) window_ = std::make_unique_for_overwrite<char[]>(capacity);
    window_length_ = 0;
    ASSIGN_OR_RETURN(size_t got, ReadFromFile(offset, window_.get(), capacity));
    window_offset_ = offset;
    window_length_ = got;
  }
  uint64_t available = window_offset_ + window_length_ - offset;
  size_t count = available < size ? static_cast<size_t>(available) : size;
  if (count > 0) std::memcpy(buffer, window_.get() + (offset - window_offset_), count);
  return count;
}

Result<size_t> PosixInputFile::ReadFromFile(uint64_t offset, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = RetryOnEintr([&] {
      return Sys().Pread(input_.fd(), buffer + done, size - done,
                         static_cast<off_t>(offset + done));
    });
    if (got < 0) return FaultFromErrno(errno, input_.dos_path);
    if (got == 0) break;
    done += static_cast<size_t>(got);
    // A short read that reaches the length the file had when it was
    // opened is its end: it is not asked once more to say so.
    if (offset + done >= size_) break;
  }
  return done;
}

}  // namespace zambbs::host
