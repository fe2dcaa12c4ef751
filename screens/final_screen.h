// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The final output options screen: the eight output options A to H.

#include "base/result.h"
#include "console/console.h"
#include "listing/settings_record.h"
#include "screens/screen_exit.h"

namespace zambbs {

// Draws the screen and runs its key loop until ENTER (rows 15 and 16 are then
// blanked) or Q.
Result<ScreenExit> RunFinalOptionsScreen(Console& console, SettingsRecord& settings);

void DrawFinalOptionsScreen(Console& console, const SettingsRecord& settings);

}  // namespace zambbs
