// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reference model of a record's entry in the category lists, of the
// layout screen's sample and of a record's block in the report: the steps
// taken one by one as the rules state them (ConvertRecord, the composition
// into a ListingEntry of twelve slots, then the written lines; the print
// templates as they print). It is the model; the production code is
// listing/list_entry_lines.h and listing/report_block_lines.h, which the
// tests hold to these bytes.

#include <string>

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/list_entry_lines.h"
#include "listing/settings_record.h"
#include "tests/models/record_model.h"

namespace zambbs::model {

// The composition of the category lists. texts is the caller's working copy:
// the title and long description may gain the flag text.
void ComposeListingEntry(EntryTexts& texts, const SettingsRecord& settings, ListingEntry& entry);

// The sample record's texts: ConvertRecord of SampleRecord() as it shows
// with its own archive extension.
EntryTexts SampleEntryTexts();

// The layout screen's composition of the sample, on a layout settled by
// SettleLayout: it checks every placed character of the main line for
// overlap and for columns outside 1..RightMargin, cuts the title to
// RightMargin - TitleCol and breaks the long description at spaces only.
// False when the overlap check fails.
bool ComposeSampleEntry(const SettingsRecord& settings, ListingEntry& entry);

// The record's lines in its category list, each with its CR LF:
// ConvertRecord, ComposeListingEntry, then the main line, the first ten
// continuation lines and the separator line.
void AppendListEntry(const CatalogRecord& record, const SettingsRecord& settings, LineBlock& lines);

// The record's block in the report: ConvertRecord and the print templates.
void AppendReportBlock(const CatalogRecord& record, const SettingsRecord& settings,
                       LineBlock& lines);

}  // namespace zambbs::model
