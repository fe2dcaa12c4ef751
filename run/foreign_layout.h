// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Import of a foreign layout file (.CFG): 21 input items.

#include <string>

#include "base/file_system.h"
#include "console/console.h"
#include "listing/settings_record.h"

namespace zambbs {

// Reads the file named by path (the upper-cased prompt answer) into the
// settings. A bare name that is no file here names one of the layouts shipped
// with the program, if there is one of that name (".CFG" may be left off). On any fault: beep, two
// lines at the cursor, every setting back to its default. The caller then shows the column layout
// screen.
void ImportForeignLayout(Console& console, FileSystem& files, SettingsRecord& settings,
                         const std::string& path);

}  // namespace zambbs
