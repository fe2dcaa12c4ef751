// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run per folder.

#include "host/exit_status.h"

namespace zambbs::host {

// An exclusive flock on the run folder itself (the current directory, after
// EnterRunFolder), held until the program ends and let go by the kernel
// however it ends. Nothing is created for it. With wait a run that finds the
// lock taken waits for it; without, it is refused at once with kExitFailure
// and "another zambbs is running in FOLDER". A folder that cannot be opened
// for reading, or a file system without locks, is run in without one.
StartStep LockRunFolder(bool wait);

}  // namespace zambbs::host
