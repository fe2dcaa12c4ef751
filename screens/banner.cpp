// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/banner.h"

namespace zambbs {

// Prints both title lines through the console's centring, leaving the cursor below them.
void WriteBanner(Console& console) {
  console.WriteCentredLine(kBannerLine1);
  console.WriteCentredLine(kBannerLine2);
}

}  // namespace zambbs
