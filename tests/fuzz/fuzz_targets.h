// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fuzz targets' entry points. Each takes one input and returns 0; a
// broken invariant aborts. The libFuzzer build wraps one of them as
// LLVMFuzzerTestOneInput; the corpus replay test calls them all.

#include <cstddef>
#include <cstdint>

namespace zambbs::fuzz {

// Settings and catalogue records through ConvertRecord, ComposeListingEntry
// and both list writers.
int ListingTarget(const uint8_t* data, size_t size);
// The bytes as ZAMBBS.DAT through LoadSettings, then a save and load again.
int SettingsFileTarget(const uint8_t* data, size_t size);
// The bytes as a foreign layout file through ImportForeignLayout.
int ImportTarget(const uint8_t* data, size_t size);
// Settings and keys through the column layout screen and the final screen.
int ScreensTarget(const uint8_t* data, size_t size);
// A CD image opened and every catalogue on it read.
int CdImageTarget(const uint8_t* data, size_t size);

}  // namespace zambbs::fuzz
