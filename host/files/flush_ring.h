// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to host/files/: the kernel's side of the early flush, a ring on which
// data-sync requests are submitted and their completions come back. It is
// built from io_uring, or as none at all where the build leaves io_uring out.

#include <cstdint>
#include <memory>

namespace zambbs::host {

class FlushRing {
 public:
  // A ring with room for entries requests; nullptr where the kernel offers
  // none or the build has none.
  static std::unique_ptr<FlushRing> Open(unsigned entries);

  // Unmaps and closes the ring at once, waiting for nothing: requests still
  // running go on in the kernel.
  virtual ~FlushRing() = default;

  // Asks for a data sync of fd; tag comes back with its completion. False
  // when the kernel refuses the request; the ring is then of no further use.
  virtual bool SubmitDataSync(int fd, uint64_t tag) = 0;
  // The tag of one finished request, when one has finished.
  virtual bool TakeFinished(uint64_t& tag) = 0;
  // Waits until a request has finished; false when the wait fails.
  virtual bool WaitForFinished() = 0;
};

}  // namespace zambbs::host
