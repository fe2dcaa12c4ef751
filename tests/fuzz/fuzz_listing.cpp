// SPDX-License-Identifier: GPL-3.0-or-later
// Input: settings (see SettingsFromBytes), a size override, a writer mode,
// then catalogue bytes. Every record of the catalogue goes through
// ConvertRecord and ComposeListingEntry, and the catalogue through both list
// writers on a disc in memory.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "listing/catalog.h"
#include "listing/list_entry_lines.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/listing_checks.h"
#include "tests/models/entry_model.h"
#include "tests/models/record_model.h"

namespace zambbs::fuzz {

using model::ConvertRecord;
using model::EntryTexts;
namespace {

// Sizes that no generator of plain byte patterns hits easily; index 0
// leaves the record's own bytes.
constexpr std::array<double, 16> kSizes = {0.0,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           -0.0,
                                           1e300,
                                           -1e300,
                                           1e16,
                                           9999999.5,
                                           std::numeric_limits<double>::denorm_min(),
                                           0.5,
                                           -1.0,
                                           4294967296.0,
                                           123456789012345678.0,
                                           1.5e-20,
                                           -32768.0};

void OverrideSizes(std::string& catalogue, double size) {
  for (size_t at = 16; at + 8 <= catalogue.size(); at += CatalogRecord::kSize) {
    uint64_t bits = 0;
    std::memcpy(&bits, &size, sizeof bits);
    for (int i = 0; i < 8; ++i)
      catalogue[at + static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
  }
}

void CheckRecords(const SettingsRecord& settings, std::string_view catalogue) {
  EntryTexts reused;
  ListingEntry reused_entry;
  // The production layout, reused for every record as the writer reuses it.
  ListEntryLines production(settings);
  ListingEntry production_entry;
  const int count = RecordCountOf(catalogue.size());
  for (int n = 1; n <= count; ++n) {
    CatalogRecord record = RecordAt(catalogue, n);
    EntryTexts texts;
    ConvertRecord(record, settings, texts);
    CheckEntryTexts(record, settings, texts);
    // Buffers reused from the record before must give the same texts and
    // the same entry: nothing is carried from one record to the next.
    ConvertRecord(record, settings, reused);
    FUZZ_CHECK(reused.NameText == texts.NameText && reused.SizeText == texts.SizeText &&
                   reused.LongText == texts.LongText && reused.TitleText == texts.TitleText,
               "ConvertRecord differs on reused texts");

    const EntryTexts input = texts;
    ListingEntry entry;
    model::ComposeListingEntry(texts, settings, entry);
    CheckListingEntry(input, settings, entry);
    model::ComposeListingEntry(reused, settings, reused_entry);
    FUZZ_CHECK(reused_entry.MainLine == entry.MainLine &&
                   reused_entry.ContCount == entry.ContCount &&
                   reused_entry.ContLines == entry.ContLines,
               "ComposeListingEntry differs on a reused entry; " + ShowSettings(settings));
    // The production entry is the model's, as far as it is written.
    production.Compose(record, production_entry);
    const int written = std::min(entry.ContCount, ListingEntry::kWritten);
    bool same =
        production_entry.MainLine == entry.MainLine && production_entry.ContCount == written;
    for (int k = 0; same && k < written; ++k) {
      same = production_entry.ContLines[static_cast<size_t>(k)] ==
             entry.ContLines[static_cast<size_t>(k)];
    }
    FUZZ_CHECK(same, "the production entry is not the model's; " + ShowSettings(settings));
  }
}

}  // namespace

int ListingTarget(const uint8_t* data, size_t size) {
  ByteSource source(data, size);
  WriterCase c;
  c.settings = SettingsFromBytes(source);
  const uint8_t size_choice = source.Byte();
  const uint8_t mode = source.Byte();
  const uint8_t extra = source.Byte();
  c.catalogue = std::string(source.Rest());
  if (size_choice % kSizes.size() != 0)
    OverrideSizes(c.catalogue, kSizes[size_choice % kSizes.size()]);

  CheckRecords(c.settings, c.catalogue);

  // Most runs use the paths where the disc and the output folder are, so
  // that the writers get to the records; the rest keep the fuzzed ones.
  if (mode % 4 != 0) {
    c.settings.CdDrive = "D:";
    c.settings.OutDir = "C:\\TEMP";
  }
  c.also_last = (mode & 4) != 0;
  c.others_empty = (mode & 8) != 0;
  c.limited = (mode & 0x30) == 0x30;
  c.capacity = static_cast<size_t>(extra) * 61;
  c.category = extra % 39 + 1;
  CheckWriters(c);
  return 0;
}

}  // namespace zambbs::fuzz
