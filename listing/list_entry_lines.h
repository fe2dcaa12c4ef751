// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One listed record's lines in its category list, each with its CR LF, as the
// list writer hands them to the file: the main line, the first ten
// continuation lines, and the separator line when BlankBetween is on.
//
// They are made two ways. AppendListEntryPlain takes the steps as the rules
// state them: ConvertRecord, ComposeListingEntry, then the entry's lines.
// ListEntryLines, which the writer uses, lays the same bytes out in the block
// straight from the record: the texts stay in the record, what the layout
// fixes for the whole run is worked out once, and of the flag text only what
// a written line shows is ever copied, so that a flag that no line shows
// costs nothing. The tests hold the two to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/record_texts.h"
#include "listing/settings_record.h"

namespace zambbs {

void AppendListEntryPlain(const CatalogRecord& record, const SettingsRecord& settings,
                          LineBlock& lines);

class ListEntryLines {
 public:
  explicit ListEntryLines(const SettingsRecord& settings);

  // The record's lines at the end of lines.
  void Append(const CatalogRecord& record, LineBlock& lines);
  // The most bytes Append adds for any record.
  size_t MaxBytes() const { return max_bytes_; }

 private:
  enum class Justify { kNone, kLeft, kRight };

  void PlaceName(char* line, std::string_view name) const;
  void PlaceSize(char* line, std::string_view size) const;
  void PlaceDate(char* line, const CatalogRecord& record) const;
  void PlaceTitle(char* line, std::string_view title) const;
  // The long description, with the flag in front where the rules put it
  // there, as continuation lines.
  void AddLongText(std::string_view text, LineBlock& lines);
  // The written continuation lines of a text of total bytes, of which the
  // first text.size() are at hand: every written line lies within them.
  void Wrap(std::string_view text, size_t total, LineBlock& lines) const;
  void AddContinuation(std::string_view piece, LineBlock& lines) const;

  // max(0, RightMargin): the length of the main line.
  int64_t width_ = 0;
  int64_t right_margin_ = 0;
  int64_t name_col_ = 0;
  int64_t size_col_ = 0;
  int64_t date_col_ = 0;
  int64_t short_col_ = 0;
  int64_t title_col_ = 0;
  int64_t long_col_ = 0;
  Justify size_justify_ = Justify::kNone;
  Justify date_justify_ = Justify::kNone;
  std::string archive_ext_;
  std::string flag_;
  // The flag without its leading blanks, and trimmed at both ends: where
  // the flag goes in front of the long description, the trim of that text
  // starts or ends in the flag.
  size_t flag_lead_ = 0;
  size_t flag_trimmed_size_ = 0;
  // Blanks, ContChar and one blank.
  std::string prefix_;
  int64_t wrap_width_ = 0;
  bool separator_ = false;
  // The flag, a blank and the long description, as far as written lines
  // can reach.
  std::string flagged_long_;
  record_texts::SizeText size_text_;
  size_t max_bytes_ = 0;
};

}  // namespace zambbs
