#include "listing/report_block_lines.h"

#include <array>
#include <cassert>
#include <string_view>

#include "console/short_copy.h"
#include "listing/break_search.h"
#include "listing/word_wrap.h"

namespace zambbs {

namespace {

constexpr std::string_view kHeadTemplate =
    "\\      \\  -  \\                                          \\  \\                \\";
constexpr std::string_view kDateTemplate = "File Date: \\      \\";
constexpr std::string_view kSizeTemplate = "File Size: \\      \\";
constexpr std::string_view kNewMark = "** NEW/UPDATED **";
constexpr int kWrapWidth = 70;
constexpr std::string_view kDescIndent = "     ";
constexpr std::string_view kSubmitterLead = "Submittor: ";
// Only the space and the comma end a description line of the report.
constexpr BreakSet kBreaks(" ,");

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

void AddDescription(LineBlock& lines, std::string_view text) {
  WrapAtBreaks(text, kWrapWidth, kBreaks,
               [&lines](std::string_view piece) { lines.AddJoined(kDescIndent, piece); });
}

// WrapAtBreaks at the report's width and breaks, the window's last break
// found a block at a time.
void AddDescriptionFast(LineBlock& lines, std::string_view text) {
  constexpr size_t kWindow = kWrapWidth;
  while (text.size() > kWindow) {
    const size_t end = break_search::EndOfLastBreak<break_search::ReportBreaks>(text.data(), kWindow);
    const size_t take = end != 0 ? end : kWindow;
    short_copy::AddLine(lines, kDescIndent, text.substr(0, take));
    text.remove_prefix(take);
  }
  short_copy::AddLine(lines, kDescIndent, text);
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

const std::string& ReportSeparatorLine() {
  static const std::string line = " " + std::string(77, '-') + std::string(7, ' ');
  return line;
}

void AppendReportBlockPlain(const CatalogRecord& record, const SettingsRecord& settings,
                            LineBlock& lines) {
  EntryTexts texts;
  std::string line;
  ConvertRecord(record, settings, texts);
  const std::string_view mark = texts.IsNew ? kNewMark : std::string_view();
  HeadTemplate().Format({record.FileName(), texts.TitleText, mark}, line);
  lines.Add(line);
  AddDescription(lines, texts.LongText);
  lines.Add("");
  DateTemplate().Format({texts.DateText}, line);
  lines.Add(line);
  SizeTemplate().Format({texts.SizeText}, line);
  lines.Add(line);
  lines.AddJoined(kSubmitterLead, record.Submitter());
  lines.Add(ReportSeparatorLine());
}

size_t ReportBlockLines::MaxBytes() {
  // Every description line takes at least one character, and one more line
  // may be left empty.
  const size_t text = CatalogRecord{}.LongDesc().size();
  const size_t description = (text + 1) * (kDescIndent.size() + 2) + text;
  return HeadTemplate().size() + 2 + description + 2 + DateTemplate().size() + 2 +
         SizeTemplate().size() + 2 + kSubmitterLead.size() + CatalogRecord{}.Submitter().size() +
         2 + ReportSeparatorLine().size() + 2;
}

void ReportBlockLines::Append(const CatalogRecord& record, LineBlock& lines) {
  const std::string_view mark = record.NewFlag() == 'Y' ? kNewMark : std::string_view();
  AddTemplateLine(lines, HeadTemplate(), {record.FileName(), record_texts::Title(record), mark});
  AddDescriptionFast(lines, record_texts::Long(record));
  lines.EndLine();
  const std::array<char, 8> date = record_texts::Date(record);
  AddTemplateLine(lines, DateTemplate(), {std::string_view(date.data(), date.size())});
  AddTemplateLine(lines, SizeTemplate(), {size_text_.Of(record.FileSize())});
  short_copy::AddLine(lines, kSubmitterLead, record.Submitter());
  short_copy::AddLine(lines, ReportSeparatorLine());
}

}  // namespace zambbs
