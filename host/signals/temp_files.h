// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Temporary files in progress (a list or the settings file being written
// beside the file it replaces), known to the signal handlers so that an
// interrupted run leaves none of them behind.

#include <filesystem>
#include <string_view>

namespace zambbs::host {

// Remembers path until ForgetTempFile; returns the slot to forget it by, or
// -1 when every slot is taken (the program has at most two at a time).
int NoteTempFile(const std::filesystem::path& path);
// The same for the file name in the open folder folder, which stays open
// until ForgetTempFile.
int NoteTempFile(int folder, std::string_view name);
void ForgetTempFile(int slot);

// Removes every temporary file still noted. Async-signal-safe: only unlinkat
// on folders and names stored in advance, so a signal handler may call it.
void RemoveTempFilesNow();

}  // namespace zambbs::host
