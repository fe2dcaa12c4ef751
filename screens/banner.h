// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's two title lines, centred on rows 1 and 2 of every full screen.

#include "console/console.h"

namespace zambbs {

inline constexpr const char* kBannerLine1 = "ZAM CD-ROM  BBS Utility Program v1.1b";
inline constexpr const char* kBannerLine2 = "Shareware list maker for BBS sysops - free to copy";

// Prints both lines centred at the cursor, which the caller has put at row 1.
void WriteBanner(Console& console);

}  // namespace zambbs
