// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/flush_ring.h"

// The build without io_uring: there is never a ring, and the flush at the end
// of each pass does all the work.

namespace zambbs::host {

std::unique_ptr<FlushRing> FlushRing::Open(unsigned) { return nullptr; }

}  // namespace zambbs::host
