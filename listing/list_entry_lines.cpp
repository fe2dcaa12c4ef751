// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/list_entry_lines.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/short_copy.h"
#include "listing/break_search.h"
#include "listing/entry_composer.h"

namespace zambbs {

namespace {

constexpr int64_t kSizeWidth = 7;
constexpr int64_t kDateWidth = 8;
constexpr std::string_view kSizePadding = "       ";

// The composer's placing on real data: the text from column first on, and
// whatever falls outside 1..width dropped.
void Place(char* line, int64_t width, std::string_view text, int64_t first) {
  const int64_t low = std::max<int64_t>(first, 1);
  const int64_t high = std::min<int64_t>(first + static_cast<int64_t>(text.size()) - 1, width);
  if (low > high) return;
  short_copy::Copy(line + (low - 1), text.data() + (low - first),
                   static_cast<size_t>(high - low + 1));
}

// For a text too short for the block copies that the inlined Place would
// be compiled with.
[[gnu::noinline]] void PlaceOutOfLine(char* line, int64_t width, std::string_view text,
                                      int64_t first) {
  Place(line, width, text, first);
}

// The first count bytes of text; none when count is 0 or below.
std::string_view CutTo(std::string_view text, int64_t count) {
  if (count <= 0) return {};
  return text.substr(
      0, static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(text.size()))));
}

// The composer's test: an empty flag is in every text but the empty one.
bool ContainsFlag(std::string_view text, std::string_view flag) {
  if (text.empty()) return false;
  return flag.empty() || text.find(flag) != std::string_view::npos;
}

}  // namespace

void AppendListEntryPlain(const CatalogRecord& record, const SettingsRecord& settings,
                          LineBlock& lines) {
  EntryTexts texts;
  ListingEntry entry;
  ConvertRecord(record, settings, texts);
  ComposeListingEntry(texts, settings, entry);
  lines.Add(entry.MainLine);
  const int written = std::min(entry.ContCount, ListingEntry::kWritten);
  for (int k = 0; k < written; ++k) {
    const std::string& line = entry.ContLines[static_cast<size_t>(k)];
    if (!line.empty()) lines.Add(line);
  }
  if (IsOn(settings.BlankBetween) && settings.LongDescCol > 0) lines.Add(" ");
}

ListEntryLines::ListEntryLines(const SettingsRecord& settings)
    : width_(std::max<int64_t>(0, settings.RightMargin)),
      right_margin_(settings.RightMargin),
      name_col_(settings.NameCol),
      size_col_(settings.SizeCol),
      date_col_(settings.DateCol),
      short_col_(settings.ShortDescCol),
      title_col_(settings.TitleCol),
      long_col_(settings.LongDescCol),
      archive_ext_(settings.ArchiveExt),
      flag_(settings.FlagText),
      wrap_width_(int64_t{settings.RightMargin} - settings.LongDescCol),
      separator_(IsOn(settings.BlankBetween) && settings.LongDescCol > 0) {
  auto justify = [](const std::string& setting) {
    if (setting == "R") return Justify::kRight;
    if (setting == "L") return Justify::kLeft;
    return Justify::kNone;
  };
  size_justify_ = justify(settings.SizeJust);
  date_justify_ = justify(settings.DateJust);
  const std::string_view lead_trimmed = TrimBlanks(flag_, TrimEnds::kStart);
  flag_lead_ = flag_.size() - lead_trimmed.size();
  flag_trimmed_size_ = TrimBlanks(lead_trimmed, TrimEnds::kEnd).size();
  prefix_.assign(static_cast<size_t>(std::max(0, settings.LongDescCol - 3)), ' ');
  prefix_ += settings.ContChar;
  prefix_ += ' ';
  // The main line; then each written continuation line holds a window of
  // the wrap width at most, or without a width the whole text, the flag in
  // front of it included.
  max_bytes_ = static_cast<size_t>(width_) + 2;
  if (long_col_ > 0) {
    const size_t piece = wrap_width_ > 0 ? static_cast<size_t>(wrap_width_)
                                         : flag_.size() + 1 + CatalogRecord{}.LongDesc().size();
    max_bytes_ += ListingEntry::kWritten * (prefix_.size() + piece + 2) + 3;
  }
}

void ListEntryLines::Append(const CatalogRecord& record, LineBlock& lines) {
  // The fields in the composer's order, so that where two share columns the
  // later one wins as there.
  char* main = lines.Extend(static_cast<size_t>(width_) + 2);
  std::memset(main, ' ', static_cast<size_t>(width_));
  main[width_] = '\r';
  main[width_ + 1] = '\n';
  if (name_col_ > 0) PlaceName(main, record_texts::Name(record));
  if (size_col_ > 0 && size_justify_ != Justify::kNone) {
    PlaceSize(main, size_text_.Of(record.FileSize()));
  }
  if (date_col_ > 0 && date_justify_ != Justify::kNone) PlaceDate(main, record);
  if (short_col_ > 0) {
    Place(main, width_, CutTo(record_texts::Short(record), right_margin_ - short_col_), short_col_);
  }
  if (title_col_ > 0) PlaceTitle(main, record_texts::Title(record));
  if (long_col_ > 0) {
    AddLongText(record_texts::Long(record), lines);
    if (separator_) short_copy::AddLine(lines, " ");
  }
}

// NameText is the name, a point and ArchiveExt: each part is placed where
// it stands in that text.
void ListEntryLines::PlaceName(char* line, std::string_view name) const {
  const int64_t after = name_col_ + static_cast<int64_t>(name.size());
  Place(line, width_, name, name_col_);
  Place(line, width_, ".", after);
  Place(line, width_, archive_ext_, after + 1);
}

void ListEntryLines::PlaceSize(char* line, std::string_view size) const {
  const int64_t length = static_cast<int64_t>(size.size());
  const std::string_view spaces = CutTo(kSizePadding, kSizeWidth - length);
  if (size_justify_ == Justify::kRight) {
    Place(line, width_, spaces, size_col_ - kSizeWidth + 1);
    Place(line, width_, size, size_col_ - length + 1);
  } else {
    Place(line, width_, size, size_col_);
    Place(line, width_, spaces, size_col_ + length);
  }
}

void ListEntryLines::PlaceDate(char* line, const CatalogRecord& record) const {
  const std::array<char, 8> date = record_texts::Date(record);
  const int64_t first = date_justify_ == Justify::kRight ? date_col_ - kDateWidth + 1 : date_col_;
  if (first >= 1 && first + kDateWidth - 1 <= width_) {
    std::memcpy(line + (first - 1), date.data(), date.size());
    return;
  }
  PlaceOutOfLine(line, width_, std::string_view(date.data(), date.size()), first);
}

// The title, with a blank and the flag after it unless it holds the flag,
// cut to the room before the margin.
void ListEntryLines::PlaceTitle(char* line, std::string_view title) const {
  int64_t room = right_margin_ - title_col_ - 1;
  const std::string_view shown = CutTo(title, room);
  Place(line, width_, shown, title_col_);
  if (ContainsFlag(title, flag_)) return;
  room -= static_cast<int64_t>(title.size());
  const int64_t blank_col = title_col_ + static_cast<int64_t>(title.size());
  Place(line, width_, CutTo(" ", room), blank_col);
  Place(line, width_, CutTo(flag_, room - 1), blank_col + 1);
}

void ListEntryLines::AddLongText(std::string_view text, LineBlock& lines) {
  if (title_col_ != 0 || ContainsFlag(text, flag_)) {
    Wrap(text, text.size(), lines);
    return;
  }
  // The flag, a blank and the text, trimmed: the text is trimmed already,
  // so the trim only takes the flag's leading blanks, the blank after the
  // flag when the flag is all blanks, and the flag's trailing blanks too
  // when the text is empty.
  const std::string_view flag = flag_;
  if (text.empty()) {
    Wrap(flag.substr(flag_lead_, flag_trimmed_size_), flag_trimmed_size_, lines);
    return;
  }
  const std::string_view lead = flag.substr(flag_lead_);
  if (lead.empty()) {
    Wrap(text, text.size(), lines);
    return;
  }
  const size_t total = lead.size() + 1 + text.size();
  // Ten written lines of at most the wrap width each reach no further.
  const size_t reach =
      wrap_width_ > 0 ? std::min(total, static_cast<size_t>(wrap_width_) * ListingEntry::kWritten)
                      : total;
  flagged_long_.assign(lead.substr(0, reach));
  if (flagged_long_.size() < reach) flagged_long_.push_back(' ');
  if (flagged_long_.size() < reach)
    flagged_long_.append(text.substr(0, reach - flagged_long_.size()));
  Wrap(flagged_long_, total, lines);
}

// The composer's wrap, as far as the writer writes it: of the twelve lines
// it may make, the first ten. Each of the first eleven is a window of the
// wrap width backed up to its last break character, or taken whole without
// one, while more than the width is left; a width of 0 or below puts the
// text on one line.
void ListEntryLines::Wrap(std::string_view text, size_t total, LineBlock& lines) const {
  size_t at = 0;
  for (int line = 0; line < ListingEntry::kWritten; ++line) {
    const size_t left = total - at;
    // Every line lies within the bytes at hand (see AddLongText).
    if (wrap_width_ <= 0 || left <= static_cast<size_t>(wrap_width_)) {
      AddContinuation(std::string_view(text.data() + at, left), lines);
      return;
    }
    const size_t window = static_cast<size_t>(wrap_width_);
    const size_t end =
        break_search::EndOfLastBreak<break_search::ListingBreaks>(text.data() + at, window);
    const size_t take = end != 0 ? end : window;
    AddContinuation(std::string_view(text.data() + at, take), lines);
    at += take;
  }
}

void ListEntryLines::AddContinuation(std::string_view piece, LineBlock& lines) const {
  short_copy::AddLine(lines, prefix_, piece);
}

}  // namespace zambbs
