// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/list_entry_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "listing/word_wrap.h"

namespace zambbs {

namespace {

// The size takes seven columns, its padding written too; the date eight.
constexpr int64_t kSizeWidth = 7;
constexpr int64_t kDateWidth = 8;
constexpr std::string_view kSizePadding = "       ";
static_assert(kSizePadding.size() == kSizeWidth);

// The text from column first on, whatever falls outside 1..width dropped.
void PlaceClipped(char* line, int64_t width, std::string_view text, int64_t first) {
  const int64_t low = std::max<int64_t>(first, 1);
  const int64_t high = std::min<int64_t>(first + static_cast<int64_t>(text.size()) - 1, width);
  if (low > high) return;
  std::memcpy(line + (low - 1), text.data() + (low - first), static_cast<size_t>(high - low + 1));
}

// The first count bytes of text; none when count is 0 or below.
std::string_view CutTo(std::string_view text, int64_t count) {
  if (count <= 0) return {};
  return text.substr(
      0, static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(text.size()))));
}

// An empty flag is in every text but the empty one.
bool ContainsFlag(std::string_view text, std::string_view flag) {
  if (text.empty()) return false;
  return flag.empty() || text.find(flag) != std::string_view::npos;
}

}  // namespace

ListEntryLines::ListEntryLines(const SettingsRecord& settings, EntryRules rules)
    : width_(std::max<int64_t>(0, settings.RightMargin)),
      right_margin_(settings.RightMargin),
      name_col_(settings.NameCol),
      size_col_(settings.SizeCol),
      date_col_(settings.DateCol),
      short_col_(settings.ShortDescCol),
      title_col_(settings.TitleCol),
      long_col_(settings.LongDescCol),
      // The lists keep one column free before the margin; the sample does not.
      title_room_(int64_t{settings.RightMargin} - settings.TitleCol -
                  (rules == EntryRules::kList ? 1 : 0)),
      archive_ext_(rules == EntryRules::kSample ? kSampleArchiveExt
                                                : std::string_view(settings.ArchiveExt)),
      flag_(settings.FlagText),
      wrap_width_(int64_t{settings.RightMargin} - settings.LongDescCol),
      separator_(rules == EntryRules::kList && IsOn(settings.BlankBetween) &&
                 settings.LongDescCol > 0),
      rules_(rules) {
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
  blanks_.assign(static_cast<size_t>(std::max(0, settings.LongDescCol - 3)), ' ');
  cont_char_ = settings.ContChar;
  // The lists copy a short prefix in one piece: a continuation character
  // of a piece or more stays in the settings, and goes by parts.
  if (cont_char_.size() < kWritePiece) {
    for (std::string_view part : Continuation({})) prefix_ += part;
  }
}

void ListEntryLines::ComposeListingEntry(const CatalogRecord& record, LineBlock& lines) {
  char* main = lines.Extend(static_cast<size_t>(width_) + 2);
  std::memset(main, ' ', static_cast<size_t>(width_));
  main[width_] = '\r';
  main[width_ + 1] = '\n';
  PlaceFields(main, record);
  // The main line is done before the block grows.
  if (long_col_ > 0) {
    WrapLongText(record_texts::Long(record), [this, &lines](std::string_view piece) {
      if (!prefix_.empty()) {
        lines.AddJoined(prefix_, piece);
        return;
      }
      const ContinuationParts parts = Continuation(piece);
      size_t size = 2;
      for (std::string_view part : parts) size += part.size();
      char* at = lines.Extend(size);
      for (std::string_view part : parts) {
        if (!part.empty()) std::memcpy(at, part.data(), part.size());
        at += part.size();
      }
      at[0] = '\r';
      at[1] = '\n';
    });
    if (separator_) lines.Add(" ");
  }
}

bool ListEntryLines::Compose(const CatalogRecord& record, ListingEntry& entry) {
  overlap_ = false;
  entry.MainLine.assign(static_cast<size_t>(width_), ' ');
  for (std::string& line : entry.ContLines) line.clear();
  entry.ContCount = 0;
  PlaceFields(entry.MainLine.data(), record);
  if (long_col_ > 0) {
    WrapLongText(record_texts::Long(record), [this, &entry](std::string_view piece) {
      std::string& line = entry.ContLines[static_cast<size_t>(entry.ContCount++)];
      line.clear();
      for (std::string_view part : Continuation(piece)) line += part;
    });
  }
  return !overlap_;
}

bool ListEntryLines::ComposeLines(const CatalogRecord& record, const AddLine& add_line) {
  overlap_ = false;
  main_line_.assign(static_cast<size_t>(width_), ' ');
  PlaceFields(main_line_.data(), record);
  if (overlap_) return false;
  const std::string_view main = main_line_;
  add_line(std::span(&main, 1));
  if (long_col_ > 0) {
    WrapLongText(record_texts::Long(record), [this, &add_line](std::string_view piece) {
      const ContinuationParts parts = Continuation(piece);
      add_line(parts);
    });
  }
  return true;
}

void ListEntryLines::PlaceFields(char* line, const CatalogRecord& record) {
  if (name_col_ > 0) PlaceName(line, record_texts::Name(record));
  if (size_col_ > 0 && size_justify_ != Justify::kNone) {
    PlaceSize(line, size_text_.Of(record.FileSize()));
  }
  if (date_col_ > 0 && date_justify_ != Justify::kNone) PlaceDate(line, record);
  if (short_col_ > 0) {
    Place(line, CutTo(record_texts::Short(record), right_margin_ - short_col_), short_col_);
  }
  if (title_col_ > 0) PlaceTitle(line, record_texts::Title(record));
}

// The text from column first on. In the lists whatever falls outside
// 1..width is dropped; the sample places nothing and fails instead, and
// also when a column already holds a character.
void ListEntryLines::Place(char* line, std::string_view text, int64_t first) {
  if (rules_ == EntryRules::kSample && !IsFree(line, text.size(), first)) {
    overlap_ = true;
    return;
  }
  PlaceClipped(line, width_, text, first);
}

bool ListEntryLines::IsFree(const char* line, size_t size, int64_t first) const {
  if (size == 0) return true;
  if (first < 1 || first + static_cast<int64_t>(size) - 1 > width_) return false;
  return std::all_of(line + (first - 1), line + (first - 1) + size,
                     [](char c) { return c == ' '; });
}

// NameText is the name, a point and ArchiveExt: each part is placed where
// it stands in that text.
void ListEntryLines::PlaceName(char* line, std::string_view name) {
  const int64_t after = name_col_ + static_cast<int64_t>(name.size());
  Place(line, name, name_col_);
  Place(line, ".", after);
  Place(line, archive_ext_, after + 1);
}

// A longer size than seven is placed whole: with "R" it keeps its right
// edge at the column and reaches further left.
void ListEntryLines::PlaceSize(char* line, std::string_view size) {
  const int64_t length = static_cast<int64_t>(size.size());
  const std::string_view spaces = CutTo(kSizePadding, kSizeWidth - length);
  if (size_justify_ == Justify::kRight) {
    Place(line, spaces, size_col_ - kSizeWidth + 1);
    Place(line, size, size_col_ - length + 1);
  } else {
    Place(line, size, size_col_);
    Place(line, spaces, size_col_ + length);
  }
}

void ListEntryLines::PlaceDate(char* line, const CatalogRecord& record) {
  const std::array<char, 8> date = record_texts::Date(record);
  const int64_t first = date_justify_ == Justify::kRight ? date_col_ - kDateWidth + 1 : date_col_;
  Place(line, std::string_view(date.data(), date.size()), first);
}

// The title, with a blank and the flag after it unless it holds the flag,
// cut to the title's room.
void ListEntryLines::PlaceTitle(char* line, std::string_view title) {
  int64_t room = title_room_;
  Place(line, CutTo(title, room), title_col_);
  if (ContainsFlag(title, flag_)) return;
  room -= static_cast<int64_t>(title.size());
  const int64_t blank_col = title_col_ + static_cast<int64_t>(title.size());
  Place(line, CutTo(" ", room), blank_col);
  Place(line, CutTo(flag_, room - 1), blank_col + 1);
}

template <typename AddPiece>
void ListEntryLines::WrapLongText(std::string_view text, AddPiece&& add_piece) {
  if (title_col_ != 0 || ContainsFlag(text, flag_)) {
    Wrap(text, text.size(), add_piece);
    return;
  }
  // The flag, a blank and the text, trimmed: the text is trimmed already,
  // so the trim only takes the flag's leading blanks, the blank after the
  // flag when the flag is all blanks, and the flag's trailing blanks too
  // when the text is empty.
  const std::string_view flag = flag_;
  if (text.empty()) {
    Wrap(flag.substr(flag_lead_, flag_trimmed_size_), flag_trimmed_size_, add_piece);
    return;
  }
  const std::string_view lead = flag.substr(flag_lead_);
  if (lead.empty()) {
    Wrap(text, text.size(), add_piece);
    return;
  }
  const size_t total = lead.size() + 1 + text.size();
  // Ten written lines of at most the wrap width each reach no further.
  const size_t reach =
      wrap_width_ > 0 ? std::min(total, static_cast<size_t>(wrap_width_) * ListingEntry::kWritten)
                      : total;
  flagged_long_.assign(lead.substr(0, reach));
  if (flagged_long_.size() < reach) flagged_long_.push_back(' ');
  if (flagged_long_.size() < reach) {
    flagged_long_.append(text.substr(0, reach - flagged_long_.size()));
  }
  Wrap(flagged_long_, total, add_piece);
}

// The written continuation lines of a text of total bytes, of which the
// first text.size() are at hand: every written line lies within them.
template <typename AddPiece>
void ListEntryLines::Wrap(std::string_view text, size_t total, AddPiece&& add_piece) const {
  if (rules_ == EntryRules::kSample) {
    word_wrap::WrapAtBreaks<word_wrap::SampleBreaks>(text, total, wrap_width_,
                                                     ListingEntry::kWritten, add_piece);
    return;
  }
  word_wrap::WrapAtBreaks<word_wrap::ListingBreaks>(text, total, wrap_width_,
                                                    ListingEntry::kWritten, add_piece);
}

const CatalogRecord& SampleRecord() {
  static const CatalogRecord record = [] {
    namespace layout = record_layout;
    CatalogRecord sample;
    sample.bytes.fill(' ');
    auto put = [&sample](layout::Field field, std::string_view text) {
      std::memcpy(sample.bytes.data() + field.offset, text.data(),
                  std::min(text.size(), field.size));
    };
    put(layout::kName, "QBBLZM35");
    put(layout::kDate, "11-01-94");
    const auto size = std::bit_cast<uint64_t>(654123.0);
    for (size_t i = 0; i < layout::kSize.size; ++i) {
      sample.bytes[layout::kSize.offset + i] = static_cast<char>(size >> (8 * i));
    }
    put(layout::kTitle, "QuibbleZOOM VERSION 3.5");
    put(layout::kShortDesc, "QuibbleZOOM is the ONE utility program!");
    put(layout::kLongDesc,
        "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!");
    put(layout::kNewFlag, "N");
    return sample;
  }();
  return record;
}

bool ComposeSampleEntry(const SettingsRecord& settings, ListingEntry& entry) {
  ListEntryLines sample(settings, EntryRules::kSample);
  return sample.Compose(SampleRecord(), entry);
}

bool ComposeSampleLines(const SettingsRecord& settings, const ListEntryLines::AddLine& add_line) {
  ListEntryLines sample(settings, EntryRules::kSample);
  return sample.ComposeLines(SampleRecord(), add_line);
}

}  // namespace zambbs
