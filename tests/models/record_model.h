// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reference model of a catalogue record as the rules state it: the six
// texts of a record, each copied out and trimmed on its own, and a record
// read from its file by offset. The production code takes the texts as views
// into the record (listing/record_texts.h) and reads the records in windows
// (CatalogFile::View); the tests hold it to these.

#include <string>

#include "base/file_system.h"
#include "base/result.h"
#include "listing/catalog.h"
#include "listing/settings_record.h"

namespace zambbs::model {

struct EntryTexts {
  std::string NameText;
  std::string SizeText;
  std::string DateText;
  std::string TitleText;
  std::string ShortText;
  std::string LongText;
  bool IsNew = false;
};

// Fills the six texts (and IsNew) from the record; the buffers are reused.
// NameText is the trimmed name, a point and ArchiveExt; SizeText the trimmed
// DoubleText of the size; DateText MM?DD?YY as MM-DD-YY; the rest trimmed.
void ConvertRecord(const CatalogRecord& record, const SettingsRecord& settings, EntryTexts& texts);

// Record n (from 1) of a catalogue file; bytes beyond the end of the file
// are zeros.
Status ReadRecord(InputFile& file, int n, CatalogRecord& record);

}  // namespace zambbs::model
