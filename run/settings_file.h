// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file ZAMBBS.DAT: 18 CR LF lines in the field order.

#include "base/file_system.h"
#include "base/result.h"
#include "listing/settings_record.h"

namespace zambbs {

inline constexpr const char* kSettingsFileName = "ZAMBBS.DAT";

// Reads the file from the current directory if it is a plain file there. Any
// fault stops the loading silently at the faulty field.
void LoadSettings(FileSystem& files, SettingsRecord& settings);

// Writes the file in the current directory, or OutDir + "\ZAMBBS.DAT" when
// that fails. The fault is returned only when neither could be written.
Status SaveSettings(FileSystem& files, const SettingsRecord& settings);

// The 18 lines of the file, CR LF each.
std::string SettingsFileText(const SettingsRecord& settings);

}  // namespace zambbs
