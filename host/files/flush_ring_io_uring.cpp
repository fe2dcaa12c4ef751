// SPDX-License-Identifier: GPL-3.0-or-later
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/files/flush_ring.h"

// The ring is driven through the raw system calls, so the program needs no
// library beyond the kernel's own header.

namespace zambbs::host {

namespace {

// The ring's indexes are shared with the kernel.
unsigned LoadAcquire(unsigned* index) {
  // Acquire order makes the completions the kernel wrote before it moved the index visible to the
  // reads that follow.
  return std::atomic_ref<unsigned>(*index).load(std::memory_order_acquire);
}
void StoreRelease(unsigned* index, unsigned value) {
  // Release order makes what was written before this store visible to the kernel no later than the
  // new index.
  std::atomic_ref<unsigned>(*index).store(value, std::memory_order_release);
}

int Enter(int ring, unsigned submit, unsigned wait_for, unsigned flags) {
  return static_cast<int>(syscall(SYS_io_uring_enter, ring, submit, wait_for, flags, nullptr, 0));
}

template <typename T>
T* At(void* base, uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

class IoUringRing final : public FlushRing {
 public:
  // Takes over the descriptor, which the destructor closes even when MapRings fails.
  explicit IoUringRing(int ring) : ring_(ring) {}
  ~IoUringRing() override;
  IoUringRing(const IoUringRing&) = delete;
  IoUringRing& operator=(const IoUringRing&) = delete;

  // Must succeed before a request is submitted or taken, since it sets the pointers those methods
  // use.
  bool MapRings(const io_uring_params& params);

  bool SubmitDataSync(int fd, uint64_t tag) override;
  bool TakeFinished(uint64_t& tag) override;
  bool WaitForFinished() override;

 private:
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
};

// Each mapping's pointer stays null until its mmap has succeeded, so a ring that was only partly
// mapped is also released correctly.
IoUringRing::~IoUringRing() {
  if (entries_ != nullptr) munmap(entries_, entries_size_);
  if (rings_ != nullptr) munmap(rings_, rings_size_);
  close(ring_);
}

bool IoUringRing::MapRings(const io_uring_params& params) {
  // Kernels since 5.4 map both rings at once; older ones are not used.
  if ((params.features & IORING_FEAT_SINGLE_MMAP) == 0) return false;
  // The single mapping has to reach the end of whichever array ends later, the submission indexes
  // or the completions. With 8 submission entries, the first ends 32 bytes past sq_off.array.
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
  // The masks do not change while the ring lives, so they are copied; heads and tails move and are
  // kept as pointers into the mapping.
  sq_mask_ = *At<unsigned>(rings_, params.sq_off.ring_mask);
  sq_array_ = At<unsigned>(rings_, params.sq_off.array);
  cq_head_ = At<unsigned>(rings_, params.cq_off.head);
  cq_tail_ = At<unsigned>(rings_, params.cq_off.tail);
  cq_mask_ = *At<unsigned>(rings_, params.cq_off.ring_mask);
  completions_ = At<io_uring_cqe>(rings_, params.cq_off.cqes);
  return true;
}

bool IoUringRing::SubmitDataSync(int fd, uint64_t tag) {
  // Only this side writes the submission tail, so a plain read is enough. It counts on past the
  // ring's size and the mask picks the slot: with a mask of 7, tail 9 uses slot 1.
  const unsigned tail = *sq_tail_;
  const unsigned index = tail & sq_mask_;
  io_uring_sqe& entry = entries_[index];
  // Slots are reused, so fields left from an earlier request are cleared; a zero offset and length
  // make the sync cover the whole file.
  std::memset(&entry, 0, sizeof entry);
  entry.opcode = IORING_OP_FSYNC;
  entry.fd = fd;
  entry.fsync_flags = IORING_FSYNC_DATASYNC;
  entry.user_data = tag;
  sq_array_[index] = index;
  // The tail moves last, once the entry and its place in the index array are filled in, because
  // the kernel may read them as soon as it sees the new tail.
  StoreRelease(sq_tail_, tail + 1);

  int submitted = Enter(ring_, 1, 0, 0);
  while (submitted < 0 && errno == EINTR) submitted = Enter(ring_, 1, 0, 0);
  // A refused entry may still sit in the ring; it is never looked at again.
  return submitted == 1;
}

bool IoUringRing::TakeFinished(uint64_t& tag) {
  const unsigned head = *cq_head_;
  if (head == LoadAcquire(cq_tail_)) return false;
  // The tag is copied before the head moves on, since the kernel may then overwrite this
  // completion.
  tag = completions_[head & cq_mask_].user_data;
  StoreRelease(cq_head_, head + 1);
  return true;
}

bool IoUringRing::WaitForFinished() {
  // An interrupted wait counts as success: Collect looks for finished requests again and, if some
  // still run, waits once more.
  return Enter(ring_, 0, 1, IORING_ENTER_GETEVENTS) >= 0 || errno == EINTR;
}

}  // namespace

std::unique_ptr<FlushRing> FlushRing::Open(unsigned entries) {
  io_uring_params params{};
  // The kernel fills params with the sizes and offsets that MapRings needs.
  const int ring = static_cast<int>(syscall(SYS_io_uring_setup, entries, &params));
  if (ring < 0) return nullptr;
  // The ring's descriptor comes close-on-exec.
  auto opened = std::make_unique<IoUringRing>(ring);
  // Returning here destroys opened, which unmaps what was mapped and closes the descriptor.
  if (!opened->MapRings(params)) return nullptr;
  return opened;
}

}  // namespace zambbs::host
