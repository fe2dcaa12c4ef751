#pragma once
// Flushes to the disk that the kernel carries out while the program goes on:
// data-sync requests through an io_uring submission ring.
//
// Every pass over the categories ends by flushing the whole file system, and
// on a disk with a write cache that flush takes time in proportion to what
// was written since the disk was last flushed. Asking for a flush after each
// few megabytes lets the disk do that work while the next records are
// composed. The flush at the end of the pass still runs and still reports
// any fault, so these early requests only move work forward and their
// results are not needed.

#include <linux/io_uring.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zambbs::host {

class EarlyFlush {
 public:
  static constexpr int64_t kStep = 4 * 1024 * 1024;
  static constexpr int kMaxRunning = 4;

  // nullptr where the kernel offers no submission ring.
  static std::shared_ptr<EarlyFlush> Open();

  // Waits for the requests still running.
  ~EarlyFlush();
  EarlyFlush(const EarlyFlush&) = delete;
  EarlyFlush& operator=(const EarlyFlush&) = delete;

  // Notes that bytes more of fd have been handed to the disk. Once kStep
  // bytes have gone to the disk since the last request, asks for fd to be
  // flushed: the disk's flush also covers what other files handed to it
  // before. The request holds a descriptor of its own, so fd may be closed
  // at once. Nothing is asked while kMaxRunning requests are still running
  // or when the kernel refuses one; the bytes then count towards the next.
  void HandedToDisk(int fd, int64_t bytes);

 private:
  EarlyFlush() { held_.fill(-1); }
  bool MapRings(const io_uring_params& params);
  bool Start(int fd);
  // Takes in the finished requests; with wait, until none is running.
  void Collect(bool wait);

  int ring_ = -1;
  void* rings_ = nullptr;
  size_t rings_size_ = 0;
  io_uring_sqe* entries_ = nullptr;
  size_t entries_size_ = 0;
  unsigned* sq_tail_ = nullptr;
  unsigned sq_mask_ = 0;
  unsigned* sq_array_ = nullptr;
  unsigned* cq_head_ = nullptr;
  unsigned* cq_tail_ = nullptr;
  unsigned cq_mask_ = 0;
  io_uring_cqe* completions_ = nullptr;

  // The descriptor each running request flushes, by slot; -1 when free.
  std::array<int, kMaxRunning> held_;
  int running_ = 0;
  // Set when the kernel refused a submission: the ring is no longer used.
  bool broken_ = false;
  int64_t since_last_request_ = 0;
};

}  // namespace zambbs::host
