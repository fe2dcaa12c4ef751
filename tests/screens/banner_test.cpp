// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/banner.h"

#include <gtest/gtest.h>

#include "tests/screens/screen_rig.h"

namespace zambbs::testing {
namespace {

TEST(Banner, BothLinesCentredOnRowsOneAndTwo) {
  ScreenRig rig;
  rig.console.ClearScreen();
  WriteBanner(rig.console);
  // 37 bytes start in column 21 and the 50-byte notice in column 15.
  EXPECT_EQ(rig.console.screen().RowText(1),
            Row(Blanks(20) + "ZAM CD-ROM  BBS Utility Program v1.1b"));
  EXPECT_EQ(rig.console.screen().RowText(2),
            Row(Blanks(14) + "Shareware list maker for BBS sysops - free to copy"));
  EXPECT_EQ(rig.console.screen().CursorRow(), 3);
  EXPECT_EQ(rig.console.screen().CursorCol(), 1);
}

}  // namespace
}  // namespace zambbs::testing
