// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/early_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "host/files/flush_ring.h"

namespace zambbs::host {

// A free slot holds -1, because 0 is a valid descriptor.
EarlyFlush::EarlyFlush() { held_.fill(-1); }

EarlyFlush::~EarlyFlush() {
  // Only the process that opened the ring waits on it; a forked child would otherwise wait for its
  // parent's requests. DropRequests then closes whatever was not collected.
  if (ring_ != nullptr && ring_owner_ == getpid() && !broken_) Collect(true);
  ring_.reset();
  DropRequests();
}

void EarlyFlush::HandedToDisk(int fd, int64_t bytes) {
  since_last_request_ += bytes;
  // The count is cleared only when a request was taken: 3 MiB and then 2 MiB make 5, past the step
  // of 4, and if Start fails the 5 MiB stay and the next call tries again.
  if (since_last_request_ >= kStep && Start(fd)) since_last_request_ = 0;
}

void EarlyFlush::DropRequests() {
  for (int& held : held_) {
    if (held >= 0) close(held);
    held = -1;
  }
  running_ = 0;
}

bool EarlyFlush::RingReady() {
  const pid_t self = getpid();
  if (ring_ != nullptr && ring_owner_ != self) {
    // The parent's ring and the copies of its requests' descriptors.
    ring_.reset();
    DropRequests();
    broken_ = false;
    submitted_ = 0;
  }
  if (ring_ == nullptr && !no_ring_) {
    ring_ = FlushRing::Open(2 * kMaxRunning);
    ring_owner_ = self;
    no_ring_ = ring_ == nullptr;
  }
  return ring_ != nullptr && !broken_;
}

void EarlyFlush::Collect(bool wait) {
  while (running_ > 0) {
    uint64_t tag = 0;
    while (ring_->TakeFinished(tag)) {
      // The tag is the slot index that Start submitted; the check keeps running_ equal to the
      // number of descriptors held.
      const auto slot = static_cast<size_t>(tag);
      if (slot < held_.size() && held_[slot] >= 0) {
        close(held_[slot]);
        held_[slot] = -1;
        --running_;
      }
    }
    if (!wait || running_ == 0) return;
    if (!ring_->WaitForFinished()) return;
  }
}

bool EarlyFlush::Start(int fd) {
  if (no_ring_ || !RingReady()) return false;
  // Finished requests are taken in first, without waiting, so that their slots can be found free
  // below.
  Collect(false);
  const auto free_slot = std::find(held_.begin(), held_.end(), -1);
  if (free_slot == held_.end()) return false;
  // A descriptor of the request's own: the file may be closed by its writer
  // before the kernel gets to the request.
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;
  if (!ring_->SubmitDataSync(own, static_cast<uint64_t>(free_slot - held_.begin()))) {
    broken_ = true;
    close(own);
    return false;
  }
  *free_slot = own;
  ++running_;
  ++submitted_;
  return true;
}

}  // namespace zambbs::host
