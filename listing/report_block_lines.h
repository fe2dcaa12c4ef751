#pragma once
// One listed record's block in the report ALLFILES.LST, each line with its
// CR LF: the head line, the long description wrapped at 70 characters, an
// empty line, the date, size and submitter lines and the separator line.
//
// Made two ways, as the list entries are (listing/list_entry_lines.h):
// AppendReportBlockPlain through ConvertRecord and the print templates as
// they print, ReportBlockLines, which the report writer uses, straight from
// the record's bytes into the block. The tests hold the two to the same bytes.

#include <string>

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/record_texts.h"
#include "listing/settings_record.h"

namespace zambbs {

// One blank, 77 hyphens and the blanks up to the next print zone: 85
// characters. It also ends each category's heading block.
const std::string& ReportSeparatorLine();

void AppendReportBlockPlain(const CatalogRecord& record, const SettingsRecord& settings,
                            LineBlock& lines);

class ReportBlockLines {
 public:
  // The record's block at the end of lines.
  void Append(const CatalogRecord& record, LineBlock& lines);
  // The most bytes Append adds for any record.
  static size_t MaxBytes();

 private:
  record_texts::SizeText size_text_;
};

}  // namespace zambbs
