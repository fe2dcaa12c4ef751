// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's fault messages for the errors the host's file calls report.

#include <string_view>

#include "base/result.h"

namespace zambbs::host {

// The fault for a failed call on the file named by dos_path, from its errno.
// ENOENT means the file itself is missing; a missing folder on the way is
// found while the path is resolved and reported there.
Fault FaultFromErrno(int error_number, std::string_view dos_path);

}  // namespace zambbs::host
