// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/report_block_lines.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "listing/record_layout.h"
#include "listing/word_wrap.h"

namespace zambbs {

namespace {

using report_block::kDateTemplate;
using report_block::kDescIndent;
using report_block::kHeadTemplate;
using report_block::kNewMark;
using report_block::kSeparator;
using report_block::kSizeTemplate;
using report_block::kSubmitterLead;
using report_block::kWrapWidth;

// Where the fields lie in the lines: the head line's name, title and new
// mark, the date's and the size's.
constexpr TemplateField kNameField = TemplateFieldAt(kHeadTemplate, 0);
constexpr TemplateField kTitleField = TemplateFieldAt(kHeadTemplate, 1);
constexpr TemplateField kMarkField = TemplateFieldAt(kHeadTemplate, 2);
constexpr TemplateField kDateField = TemplateFieldAt(kDateTemplate, 0);
constexpr TemplateField kSizeField = TemplateFieldAt(kSizeTemplate, 0);
// The templates are string fields only, so each line has its template's
// length; the name and the date fill their fields, which the mark does too.
static_assert(!kNameField.numeric && !kTitleField.numeric && !kMarkField.numeric &&
              TemplateFieldAt(kHeadTemplate, 3).width == 0);
static_assert(!kDateField.numeric && TemplateFieldAt(kDateTemplate, 1).width == 0);
static_assert(!kSizeField.numeric && TemplateFieldAt(kSizeTemplate, 1).width == 0);
static_assert(kNameField.width == record_layout::kName.size);
static_assert(kDateField.width == record_layout::kDate.size);
static_assert(kMarkField.width >= kNewMark.size());

// The description lines: the text wrapped at the report's width and breaks.
void AddDescription(LineBlock& lines, std::string_view text) {
  word_wrap::WrapAtBreaks<word_wrap::ReportBreaks>(
      text, text.size(), kWrapWidth, INT_MAX,
      [&lines](std::string_view piece) { lines.AddJoined(kDescIndent, piece); });
}

// A text over the blank field of width bytes at field, cut to it; the
// blanks past a shorter text stay as the template laid them.
void LayCut(char* field, std::string_view text, size_t width) {
  std::memcpy(field, text.data(), std::min(text.size(), width));
}

// A template's line with its fields blank, and its CR LF, at the end of lines.
char* AddBlankLine(LineBlock& lines, const std::string& blank) {
  char* at = lines.Extend(blank.size() + 2);
  std::memcpy(at, blank.data(), blank.size());
  at[blank.size()] = '\r';
  at[blank.size() + 1] = '\n';
  return at;
}

}  // namespace

namespace report_block {

const PrintTemplate& HeadTemplate() {
  static const PrintTemplate head(kHeadTemplate);
  return head;
}
const PrintTemplate& DateTemplate() {
  static const PrintTemplate date(kDateTemplate);
  return date;
}
const PrintTemplate& SizeTemplate() {
  static const PrintTemplate size(kSizeTemplate);
  return size;
}

}  // namespace report_block

ReportBlockLines::ReportBlockLines() {
  const std::string_view none;
  report_block::HeadTemplate().Format({none, none, none}, head_blank_);
  report_block::DateTemplate().Format({none}, date_blank_);
  report_block::SizeTemplate().Format({none}, size_blank_);
}

void ReportBlockLines::Append(const CatalogRecord& record, LineBlock& lines) {
  // The head line: the template with its fields blank, the eight bytes of the
  // name, the title cut to its field and the new mark laid over it.
  char* head = AddBlankLine(lines, head_blank_);
  std::memcpy(head + kNameField.start, record.FileName().data(), kNameField.width);
  LayCut(head + kTitleField.start, record_texts::Title(record), kTitleField.width);
  if (record.NewFlag() == 'Y')
    std::memcpy(head + kMarkField.start, kNewMark.data(), kNewMark.size());
  AddDescription(lines, record_texts::Long(record));
  lines.EndLine();
  const std::array<char, 8> date = record_texts::Date(record);
  std::memcpy(AddBlankLine(lines, date_blank_) + kDateField.start, date.data(), date.size());
  LayCut(AddBlankLine(lines, size_blank_) + kSizeField.start, size_text_.Of(record.FileSize()),
         kSizeField.width);
  lines.AddJoined(kSubmitterLead, record.Submitter());
  lines.Add(kSeparator);
}

}  // namespace zambbs
