// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/unique_fd.h"

#include <sys/mman.h>

#include <cerrno>
#include <utility>

#include "host/files/system_calls.h"

namespace zambbs::host {

UniqueFd::~UniqueFd() { static_cast<void>(Close()); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    static_cast<void>(Close());
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

int UniqueFd::Close() {
  const int fd = release();
  if (fd < 0) return 0;
  // The descriptor is gone even when close fails (interrupted too, on
  // Linux), so it is never closed again: a retry could close a descriptor
  // opened since.
  return Sys().Close(fd) == 0 ? 0 : errno;
}

UniqueMapping UniqueMapping::SharedAnonymous(size_t size) {
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) return {};
  return UniqueMapping(static_cast<char*>(address), size);
}

UniqueMapping::~UniqueMapping() { Unmap(); }

UniqueMapping::UniqueMapping(UniqueMapping&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)), size_(std::exchange(other.size_, 0)) {}

UniqueMapping& UniqueMapping::operator=(UniqueMapping&& other) noexcept {
  if (this != &other) {
    Unmap();
    address_ = std::exchange(other.address_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void UniqueMapping::Unmap() {
  if (address_ != nullptr) munmap(address_, size_);
  address_ = nullptr;
  size_ = 0;
}

}  // namespace zambbs::host
