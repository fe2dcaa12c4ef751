// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/report_block_lines.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>

#include "listing/word_wrap.h"

namespace zambbs {

namespace {

using report_block::DateTemplate;
using report_block::HeadTemplate;
using report_block::kDateTemplate;
using report_block::kDescIndent;
using report_block::kHeadTemplate;
using report_block::kNewMark;
using report_block::kSizeTemplate;
using report_block::kSubmitterLead;
using report_block::kWrapWidth;
using report_block::SizeTemplate;

// The description lines: the text wrapped at the report's width and breaks.
void AddDescription(LineBlock& lines, std::string_view text) {
  word_wrap::WrapAtBreaks<word_wrap::ReportBreaks>(
      text, text.size(), kWrapWidth, INT_MAX,
      [&lines](std::string_view piece) { lines.AddJoined(kDescIndent, piece); });
}

// The title over the blank field of width bytes at field, cut to it; the
// blanks past a shorter title stay as the template laid them.
void LayTitle(char* field, std::string_view title, size_t width) {
  std::memcpy(field, title.data(), std::min(title.size(), width));
}

// A line of a template of string fields, laid out in the block in place.
void AddTemplateLine(LineBlock& lines, const PrintTemplate& line_template,
                     std::initializer_list<std::string_view> texts) {
  char* at = lines.Extend(line_template.size());
  const bool laid = line_template.LayStrings(texts, at);
  assert(laid && "the report's templates have string fields only, one for each text");
  static_cast<void>(laid);
  lines.EndLine();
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

const std::string& ReportSeparatorLine() {
  static const std::string line = " " + std::string(77, '-') + std::string(7, ' ');
  return line;
}

ReportBlockLines::ReportBlockLines() {
  const PrintTemplate& head = HeadTemplate();
  head.Format({std::string_view(), std::string_view(), std::string_view()}, head_blank_);
  name_at_ = head.FieldSpan(0).first;
  std::tie(title_at_, title_width_) = head.FieldSpan(1);
  mark_at_ = head.FieldSpan(2).first;
  DateTemplate().Format({std::string_view()}, date_blank_);
  SizeTemplate().Format({std::string_view()}, size_blank_);
  date_at_ = DateTemplate().FieldSpan(0).first;
  size_at_ = SizeTemplate().FieldSpan(0).first;
  fixed_lines_ =
      DateTemplate().FieldSpan(0).second == 8 && SizeTemplate().FieldSpan(0).second == 8 &&
      date_blank_.size() == kDateTemplate.size() && size_blank_.size() == kSizeTemplate.size();
  // Every description line takes at least one character, and one more line
  // may be left empty.
  const size_t text = CatalogRecord{}.LongDesc().size();
  const size_t description = (text + 1) * (kDescIndent.size() + 2) + text;
  max_bytes_ = head.size() + 2 + description + 2 + DateTemplate().size() + 2 +
               SizeTemplate().size() + 2 + kSubmitterLead.size() +
               CatalogRecord{}.Submitter().size() + 2 + ReportSeparatorLine().size() + 2;
}

namespace {

// ReportSeparatorLine, of a size known to the compiler.
constexpr std::array<char, 85> kSeparator = [] {
  std::array<char, 85> line{};
  line.fill(' ');
  for (size_t i = 1; i <= 77; ++i) line[i] = '-';
  return line;
}();

// The submitter field of the record: 30 bytes from offset 24.
constexpr size_t kSubmitterSize = 30;

// A size text over the blank field of eight bytes at field, in one word:
// the text's bytes where it has them, the blanks after it. The text is
// followed by readable bytes up to eight in all (SizeText holds it so).
void LaySize(char* field, std::string_view size) {
  uint64_t text = 0;
  std::memcpy(&text, size.data(), 8);
  uint64_t blanks = 0x2020202020202020ull;
  const size_t count = std::min<size_t>(size.size(), 8);
  uint64_t keep = count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
  if constexpr (std::endian::native != std::endian::little) keep = __builtin_bswap64(keep);
  const uint64_t word = (text & keep) | (blanks & ~keep);
  std::memcpy(field, &word, 8);
}

}  // namespace

void ReportBlockLines::Append(const CatalogRecord& record, LineBlock& lines) {
  // The head line: the template with its fields blank, the eight bytes of the
  // name, the title cut to its field and the new mark laid over it.
  char* head = lines.Extend(kHeadTemplate.size() + 2);
  std::memcpy(head, head_blank_.data(), kHeadTemplate.size());
  std::memcpy(head + name_at_, record.FileName().data(), CatalogRecord{}.FileName().size());
  LayTitle(head + title_at_, record_texts::Title(record), title_width_);
  if (record.NewFlag() == 'Y') std::memcpy(head + mark_at_, kNewMark.data(), kNewMark.size());
  head[kHeadTemplate.size()] = '\r';
  head[kHeadTemplate.size() + 1] = '\n';
  AddDescription(lines, record_texts::Long(record));
  lines.EndLine();
  const std::array<char, 8> date = record_texts::Date(record);
  const std::string_view size = size_text_.Of(record.FileSize());
  if (!fixed_lines_) {
    AddTemplateLine(lines, DateTemplate(), {std::string_view(date.data(), date.size())});
    AddTemplateLine(lines, SizeTemplate(), {size});
  } else {
    // Both templates are 19 bytes with a field of eight: the date fills its
    // field, the size text is cut or filled out to it.
    char* at = lines.Extend(2 * (kDateTemplate.size() + 2));
    std::memcpy(at, date_blank_.data(), kDateTemplate.size());
    std::memcpy(at + date_at_, date.data(), date.size());
    std::memcpy(at + kDateTemplate.size(), "\r\n", 2);
    at += kDateTemplate.size() + 2;
    std::memcpy(at, size_blank_.data(), kSizeTemplate.size());
    LaySize(at + size_at_, size);
    std::memcpy(at + kSizeTemplate.size(), "\r\n", 2);
  }
  assert(record.Submitter().size() == kSubmitterSize);
  char* at = lines.Extend(kSubmitterLead.size() + kSubmitterSize + 2 + kSeparator.size() + 2);
  std::memcpy(at, kSubmitterLead.data(), kSubmitterLead.size());
  std::memcpy(at + kSubmitterLead.size(), record.Submitter().data(), kSubmitterSize);
  at += kSubmitterLead.size() + kSubmitterSize;
  std::memcpy(at, "\r\n", 2);
  std::memcpy(at + 2, kSeparator.data(), kSeparator.size());
  std::memcpy(at + 2 + kSeparator.size(), "\r\n", 2);
}

}  // namespace zambbs
