// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The column layout screen: the ten layout settings A to J, a live sample
// entry and the overlap check.

#include "base/result.h"
#include "console/console.h"
#include "listing/settings_record.h"
#include "screens/screen_exit.h"

namespace zambbs {

// Draws the screen and runs its key loop until ENTER or Q. Works on the
// settings in place.
Result<ScreenExit> RunColumnLayoutScreen(Console& console, SettingsRecord& settings);

// Draws the screen once from the top, sample and overlap check included. A
// failed check shows the error line, pauses, resets the layout and draws again.
void DrawColumnLayoutScreen(Console& console, SettingsRecord& settings);

}  // namespace zambbs
