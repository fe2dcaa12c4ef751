// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Flushes to the disk that the kernel carries out while the program goes on:
// data-sync requests on a submission ring (io_uring, where the build has it).
//
// Every pass over the categories ends by flushing the whole file system, and
// on a disk with a write cache that flush takes time in proportion to what
// was written since the disk was last flushed. Asking for a flush after each
// few megabytes lets the disk do that work while the next records are
// composed. The flush at the end of the pass still runs and still reports
// any fault, so these early requests only move work forward and their
// results are not needed.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>

namespace zambbs::host {

class FlushRing;

class EarlyFlush {
 public:
  static constexpr int64_t kStep = 4 * 1024 * 1024;
  static constexpr int kMaxRunning = 4;

  // Opens nothing yet: the ring is opened at the first request, by the
  // process that makes it.
  EarlyFlush();
  // Waits for the requests this process still has running.
  ~EarlyFlush();
  EarlyFlush(const EarlyFlush&) = delete;
  EarlyFlush& operator=(const EarlyFlush&) = delete;

  // Notes that bytes more of fd have been handed to the disk. Once kStep
  // bytes have gone to the disk since the last request, asks for fd to be
  // flushed: the disk's flush also covers what other files handed to it
  // before. The request holds a descriptor of its own, so fd may be closed
  // at once. Nothing is asked while kMaxRunning requests are still running,
  // when there is no ring or when the kernel refuses one; the bytes then
  // count towards the next.
  void HandedToDisk(int fd, int64_t bytes);

  // The requests the kernel has taken on this process's ring.
  int submitted() const { return submitted_; }

 private:
  // The ring of this process, opened when first needed. A ring inherited
  // through a fork belongs to the parent, whose requests come back on it:
  // the child drops it unused and opens one of its own.
  bool RingReady();
  // Closes the descriptors of the requests and forgets them.
  void DropRequests();
  bool Start(int fd);
  // Takes in the finished requests; with wait, until none is running.
  void Collect(bool wait);

  std::unique_ptr<FlushRing> ring_;
  // The process that opened ring_.
  pid_t ring_owner_ = 0;
  // Set when no ring could be opened: none is asked for again.
  bool no_ring_ = false;
  // Set when the kernel refused a submission: the ring is no longer used.
  bool broken_ = false;
  // The descriptor each running request flushes, by slot; -1 when free.
  std::array<int, kMaxRunning> held_;
  int running_ = 0;
  int submitted_ = 0;
  int64_t since_last_request_ = 0;
};

}  // namespace zambbs::host
