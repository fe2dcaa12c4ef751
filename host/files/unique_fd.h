// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Descriptors and mappings that close themselves: each is owned by one
// object, moved but never copied, and closed (unmapped) exactly once, when
// its owner goes or when it is closed by hand. Closing by hand is for the
// places where a failed close matters, as for a file that was written.

#include <cstddef>

namespace zambbs::host {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes fd (or nothing, for a negative one).
  explicit UniqueFd(int fd) : fd_(fd < 0 ? -1 : fd) {}
  // Closes what it holds; a failure is not reported.
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up the descriptor without closing it: -1 when there is none.
  int release();
  // Closes the descriptor now: 0, or the errno of the failed close (after
  // which the descriptor is gone all the same). 0 when there is none.
  int Close();

 private:
  int fd_ = -1;
};

// A mapping made with mmap, unmapped once.
class UniqueMapping {
 public:
  UniqueMapping() = default;
  // A shared anonymous mapping of size bytes, readable and writable, as a
  // window between processes; an empty object when the kernel refuses it.
  static UniqueMapping SharedAnonymous(size_t size);
  ~UniqueMapping();
  UniqueMapping(UniqueMapping&& other) noexcept;
  UniqueMapping& operator=(UniqueMapping&& other) noexcept;
  UniqueMapping(const UniqueMapping&) = delete;
  UniqueMapping& operator=(const UniqueMapping&) = delete;

  char* get() const { return address_; }
  size_t size() const { return size_; }
  bool valid() const { return address_ != nullptr; }

 private:
  UniqueMapping(char* address, size_t size) : address_(address), size_(size) {}
  void Unmap();

  char* address_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zambbs::host
