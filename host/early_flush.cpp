/*
 * Turns a running count of written bytes into fdatasync requests on an io_uring ring, driven by
 * plain system calls. HandedToDisk counts and, past the threshold, calls Start, which first reaps
 * finished requests through Collect, then takes a free slot in held_ and submits one entry
 * carrying that slot's number. The completion brings the number back, and Collect closes the
 * slot's descriptor and frees it. Nothing here locks, so calls on one object must not overlap.
 */
#include "host/early_flush.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace zambbs::host {

namespace {

// The ring's indexes are shared with the kernel.
unsigned LoadAcquire(unsigned* index) {
  return std::atomic_ref<unsigned>(*index).load(std::memory_order_acquire);
}
void StoreRelease(unsigned* index, unsigned value) {
  std::atomic_ref<unsigned>(*index).store(value, std::memory_order_release);
}

int Enter(int ring, unsigned submit, unsigned wait_for, unsigned flags) {
  return static_cast<int>(syscall(SYS_io_uring_enter, ring, submit, wait_for, flags, nullptr, 0));
}

template <typename T>
T* At(void* base, uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

std::shared_ptr<EarlyFlush> EarlyFlush::Open() {
  io_uring_params params{};
  // Eight entries for at most four running requests, so the submission ring cannot fill up.
  const int ring = static_cast<int>(syscall(SYS_io_uring_setup, 2 * kMaxRunning, &params));
  if (ring < 0) return nullptr;
  // The ring's descriptor comes close-on-exec.
  std::shared_ptr<EarlyFlush> flush(new EarlyFlush());
  flush->ring_ = ring;
  // On failure the destructor releases whatever was mapped so far and the ring; with no request
  // running, Collect does not touch the unset ring pointers.
  if (!flush->MapRings(params)) return nullptr;
  return flush;
}

bool EarlyFlush::MapRings(const io_uring_params& params) {
  // Kernels since 5.4 map both rings at once; older ones are not used.
  if ((params.features & IORING_FEAT_SINGLE_MMAP) == 0) return false;
  // One mapping serves both rings, so it must reach to the end of whichever array ends later.
  rings_size_ = std::max(params.sq_off.array + params.sq_entries * sizeof(unsigned),
                         params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
  void* rings = mmap(nullptr, rings_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring_,
                     IORING_OFF_SQ_RING);
  if (rings == MAP_FAILED) return false;
  rings_ = rings;
  entries_size_ = params.sq_entries * sizeof(io_uring_sqe);
  void* entries = mmap(nullptr, entries_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                       ring_, IORING_OFF_SQES);
  if (entries == MAP_FAILED) return false;
  entries_ = static_cast<io_uring_sqe*>(entries);

  sq_tail_ = At<unsigned>(rings_, params.sq_off.tail);
  sq_mask_ = *At<unsigned>(rings_, params.sq_off.ring_mask);
  sq_array_ = At<unsigned>(rings_, params.sq_off.array);
  cq_head_ = At<unsigned>(rings_, params.cq_off.head);
  cq_tail_ = At<unsigned>(rings_, params.cq_off.tail);
  cq_mask_ = *At<unsigned>(rings_, params.cq_off.ring_mask);
  completions_ = At<io_uring_cqe>(rings_, params.cq_off.cqes);
  return true;
}

EarlyFlush::~EarlyFlush() {
  // Must come before the unmapping, because Collect reads the completion ring.
  if (!broken_) Collect(true);
  if (entries_ != nullptr) munmap(entries_, entries_size_);
  if (rings_ != nullptr) munmap(rings_, rings_size_);
  if (ring_ >= 0) close(ring_);
  for (int held : held_) {
    if (held >= 0) close(held);
  }
}

void EarlyFlush::HandedToDisk(int fd, int64_t bytes) {
  since_last_request_ += bytes;
  // A refused request leaves the count standing: 3 MiB and then 2 MiB make 5 MiB, and if all slots
  // are busy the next call tries again, however few bytes it adds.
  if (since_last_request_ >= kStep && Start(fd)) since_last_request_ = 0;
}

void EarlyFlush::Collect(bool wait) {
  while (running_ > 0) {
    unsigned head = *cq_head_;
    const unsigned tail = LoadAcquire(cq_tail_);
    for (; head != tail; ++head) {
      // The indexes run on without being reset and only the mask brings them into the array: with
      // a mask of 15, index 17 is element 1.
      const io_uring_cqe& done = completions_[head & cq_mask_];
      const auto slot = static_cast<size_t>(done.user_data);
      if (slot < held_.size() && held_[slot] >= 0) {
        close(held_[slot]);
        held_[slot] = -1;
        --running_;
      }
    }
    // Published only after the entries are read, since the kernel may then overwrite them.
    StoreRelease(cq_head_, head);
    if (!wait || running_ == 0) return;
    // Sleeps until at least one completion is there; a signal just leads to another look at the
    // ring.
    if (Enter(ring_, 0, 1, IORING_ENTER_GETEVENTS) < 0 && errno != EINTR) return;
  }
}

bool EarlyFlush::Start(int fd) {
  if (broken_) return false;
  Collect(false);
  const auto free_slot = std::find(held_.begin(), held_.end(), -1);
  if (free_slot == held_.end()) return false;
  // A descriptor of the request's own: the file may be closed by its writer
  // before the kernel gets to the request.
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;

  const unsigned tail = *sq_tail_;
  const unsigned index = tail & sq_mask_;
  io_uring_sqe& entry = entries_[index];
  // Entries are reused, so fields left from an earlier request must be cleared.
  std::memset(&entry, 0, sizeof entry);
  entry.opcode = IORING_OP_FSYNC;
  entry.fd = own;
  entry.fsync_flags = IORING_FSYNC_DATASYNC;
  entry.user_data = static_cast<uint64_t>(free_slot - held_.begin());
  sq_array_[index] = index;
  // The release store makes the filled entry visible before the new tail that announces it.
  StoreRelease(sq_tail_, tail + 1);

  int submitted = Enter(ring_, 1, 0, 0);
  while (submitted < 0 && errno == EINTR) submitted = Enter(ring_, 1, 0, 0);
  if (submitted != 1) {
    // The entry may still sit in the ring; it is never looked at again.
    broken_ = true;
    close(own);
    return false;
  }
  *free_slot = own;
  ++running_;
  return true;
}

}  // namespace zambbs::host
