// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One record's texts laid out as a main line and continuation lines.

#include <array>
#include <string>

#include "listing/catalog.h"
#include "listing/settings_record.h"

namespace zambbs {

struct ListingEntry {
  static constexpr int kSlots = 12;
  static constexpr int kWritten = 10;
  // Exactly RightMargin characters (none when RightMargin is 0 or below).
  std::string MainLine;
  // ContLines[0] is continuation line 1; slots past ContCount are empty.
  std::array<std::string, kSlots> ContLines;
  int ContCount = 0;
};

// The composition of the category lists. texts is the caller's working copy:
// the title and long description may gain the flag text.
void ComposeListingEntry(EntryTexts& texts, const SettingsRecord& settings, ListingEntry& entry);

// The fixed sample record of the column layout screen.
EntryTexts SampleEntryTexts();

// The column layout screen's composition of the sample, on a layout settled
// by SettleLayout: it checks every placed character of the main line for
// overlap and for columns outside 1..RightMargin, cuts the title to
// RightMargin - TitleCol and breaks the long description at spaces only.
// False when the overlap check fails.
bool ComposeSampleEntry(const SettingsRecord& settings, ListingEntry& entry);

}  // namespace zambbs
