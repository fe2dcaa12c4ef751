// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The code page's table lives with the text rules (console/cp437.h); the
// terminal room draws and reads keys by it under the names it always had.

#include "console/cp437.h"

namespace zambbs::host {

using ::zambbs::Cp437ToAscii;
using ::zambbs::Cp437ToUnicode;
using ::zambbs::UnicodeToCp437High;

}  // namespace zambbs::host
