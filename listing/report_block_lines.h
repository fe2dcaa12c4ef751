// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One listed record's block in the report ALLFILES.LST, each line with its
// CR LF: the head line, the long description wrapped at 70 characters, an
// empty line, the date, size and submitter lines and the separator line,
// laid out straight from the record's bytes into the block.

#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/record_texts.h"
#include "listing/settings_record.h"

namespace zambbs {

// The block's print templates and texts.
namespace report_block {
inline constexpr std::string_view kHeadTemplate =
    "\\      \\  -  \\                                          \\  \\                \\";
inline constexpr std::string_view kDateTemplate = "File Date: \\      \\";
inline constexpr std::string_view kSizeTemplate = "File Size: \\      \\";
// After the title of a record whose NewFlag is "Y".
inline constexpr std::string_view kNewMark = "** NEW/UPDATED **";
// The long description's lines: at most 70 characters, indented by five.
inline constexpr int kWrapWidth = 70;
inline constexpr std::string_view kDescIndent = "     ";
inline constexpr std::string_view kSubmitterLead = "Submittor: ";
// One blank, 77 hyphens and the blanks up to the next print zone: 85
// characters. It ends every block, and each category's heading block too.
inline constexpr std::string_view kSeparator =
    " -----------------------------------------------------------------------------       ";
static_assert(kSeparator.size() == 85);
const PrintTemplate& HeadTemplate();
const PrintTemplate& DateTemplate();
const PrintTemplate& SizeTemplate();
}  // namespace report_block

class ReportBlockLines {
 public:
  ReportBlockLines();

  // The record's block at the end of lines.
  void Append(const CatalogRecord& record, LineBlock& lines);

 private:
  // The three lines with their fields blank.
  std::string head_blank_;
  std::string date_blank_;
  std::string size_blank_;
  record_texts::SizeText size_text_;
};

}  // namespace zambbs
