// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run per folder: an exclusive flock(2) on the run folder itself (the
// current directory, after EnterRunFolder), held until the program ends and
// let go by the kernel however it ends. Nothing is created for it.

#include <optional>

#include "host/exit_status.h"

namespace zambbs::host {

// What a run does when another holds its folder.
struct LockWait {
  // --wait: wait for the other run to end, instead of ending at once.
  bool wait = false;
  // --wait=SECONDS: give up after this long.
  std::optional<unsigned> seconds;
};

// Takes the lock of the run folder. Refused with kExitFailure and a
// complaint that names --wait when another run holds it (at once without
// wait, after the seconds given with them). A folder that cannot be opened
// for reading, or a file system without locks, is run in without the lock.
StartStep LockRunFolder(const LockWait& wait);

}  // namespace zambbs::host
