// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The invariants of one record's way through the listing code, and of the
// two list writers, as the listing fuzz target checks them.

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/catalog.h"
#include "listing/list_entry_lines.h"
#include "listing/settings_record.h"
#include "tests/models/record_model.h"

namespace zambbs::fuzz {

using model::EntryTexts;

// The settings in a line, for the message of a broken invariant.
std::string ShowSettings(const SettingsRecord& settings);

// The record's bytes n (1-based) from a catalogue's content, zeros past its end.
CatalogRecord RecordAt(std::string_view catalogue, int n);
// The record count of a catalogue of this length: length / 550, half to even.
int RecordCountOf(size_t length);

// ConvertRecord's texts against the record they came from.
void CheckEntryTexts(const CatalogRecord& record, const SettingsRecord& settings,
                     const EntryTexts& texts);
// A composed entry against the texts it was composed from (before the
// composer added any flag) and the settings.
void CheckListingEntry(const EntryTexts& input, const SettingsRecord& settings,
                       const ListingEntry& entry);

// The lines a category list holds for one entry, CR LF each.
std::string EntryListText(const SettingsRecord& settings, const ListingEntry& entry);

struct WriterCase {
  SettingsRecord settings;
  std::string catalogue;      // the content given to the chosen categories
  int category = 1;           // the first category that gets it
  bool also_last = false;     // category 39 gets it too
  bool others_empty = false;  // the other catalogues exist empty, else are missing
  bool limited = false;       // the output drive fills up
  size_t capacity = 0;
};

// Both writers over a memory disc, checked against the model's entries.
void CheckWriters(const WriterCase& c);

}  // namespace zambbs::fuzz
