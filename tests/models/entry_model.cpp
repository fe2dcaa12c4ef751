// SPDX-License-Identifier: GPL-3.0-or-later
// The model: every step on its own, in the order the rules give them.
#include "tests/models/entry_model.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <string_view>

#include "console/text_rules.h"
#include "listing/report_block_lines.h"

namespace zambbs::model {

namespace {

// The bytes that may end a line.
class BreakSet {
 public:
  constexpr explicit BreakSet(std::string_view chars) {
    for (char c : chars) is_break_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Contains(char c) const { return is_break_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> is_break_{};
};

// Hands text to add_line in lines of width characters at most. Each window of
// width characters is backed up to its last break character, which stays at
// the end of its line; a window without one is taken whole, and a width of 0
// or below puts the text on one line, so that every line takes at least one
// character. Once max_lines - 1 lines are out, the last one takes all that is
// left. There is always a last line, empty if nothing is left for it.
template <typename AddLine>
void WrapAtBreaks(std::string_view text, int width, const BreakSet& breaks, AddLine&& add_line,
                  int max_lines = INT_MAX) {
  if (width > 0) {
    const size_t window = static_cast<size_t>(width);
    for (int lines = 1; text.size() > window && lines < max_lines; ++lines) {
      size_t take = window;
      for (size_t end = window; end > 0; --end) {
        if (breaks.Contains(text[end - 1])) {
          take = end;
          break;
        }
      }
      add_line(text.substr(0, take));
      text.remove_prefix(take);
    }
  }
  add_line(text);
}

// The category lists and the layout screen's sample are laid out by the same
// steps. The sample differs in a few rules: it checks every placed character
// for overlap, its title may reach one column further, and its long
// description breaks at spaces only.
enum class ComposeMode { kListing, kSample };

constexpr int kSizeWidth = 7;
constexpr std::string_view kSizePadding = "       ";

// The space and the ASCII punctuation 42 to 47 and 58 to 63.
constexpr BreakSet kListingBreaks(" *+,-./:;<=>?");
constexpr BreakSet kSampleBreaks(" ");

// The containment test of the flag text: an empty flag is found in every
// non-empty text, and an empty text contains nothing.
bool ContainsFlag(std::string_view text, std::string_view flag) {
  if (text.empty()) return false;
  return flag.empty() || text.find(flag) != std::string_view::npos;
}

// The first |count| characters of text; none when count is 0 or below.
std::string_view CutTo(std::string_view text, int count) {
  if (count <= 0) return {};
  return text.substr(0, static_cast<size_t>(count));
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

class EntryComposer {
 public:
  EntryComposer(const SettingsRecord& settings, ListingEntry& entry, ComposeMode mode)
      : settings_(settings), entry_(entry), mode_(mode) {}

  void Start() {
    entry_.MainLine.assign(static_cast<size_t>(std::max(0, int{settings_.RightMargin})), ' ');
    for (std::string& line : entry_.ContLines) line.clear();
    entry_.ContCount = 0;
  }

  // The text from column first on. On real data a character outside
  // 1..RightMargin is dropped; the sample fails instead, and also when the
  // column already holds a character of another field.
  bool Place(std::string_view text, int first) {
    const int margin = Length(entry_.MainLine);
    if (mode_ == ComposeMode::kSample) {
      for (int i = 0; i < Length(text); ++i) {
        const int column = first + i;
        if (column < 1 || column > margin) return false;
        char& cell = entry_.MainLine[static_cast<size_t>(column - 1)];
        if (cell != ' ') return false;
        cell = text[static_cast<size_t>(i)];
      }
      return true;
    }
    const int low = std::max(first, 1);
    const int high = std::min(first + Length(text) - 1, margin);
    if (low > high) return true;
    const size_t count = static_cast<size_t>(high - low + 1);
    std::copy_n(text.data() + (low - first), count, entry_.MainLine.data() + (low - 1));
    return true;
  }

  // Seven columns, the padding written too. A longer size is placed whole:
  // with "R" it keeps its right edge at the column and reaches further left.
  bool PlaceSize(std::string_view size) {
    const int column = settings_.SizeCol;
    const int padding = std::max(0, kSizeWidth - Length(size));
    const std::string_view spaces = kSizePadding.substr(0, static_cast<size_t>(padding));
    if (settings_.SizeJust == "R") {
      return Place(spaces, column - kSizeWidth + 1) && Place(size, column - Length(size) + 1);
    }
    if (settings_.SizeJust == "L") {
      return Place(size, column) && Place(spaces, column + Length(size));
    }
    return true;
  }

  bool PlaceDate(std::string_view date) {
    const int column = settings_.DateCol;
    if (settings_.DateJust == "R") return Place(date, column - Length(date) + 1);
    if (settings_.DateJust == "L") return Place(date, column);
    return true;
  }

  // Continuation lines: the prefix, then the text wrapped at the wrap
  // width. The last slot takes all that is left.
  void WrapLongText(std::string_view text) {
    const BreakSet& breaks = mode_ == ComposeMode::kSample ? kSampleBreaks : kListingBreaks;
    WrapAtBreaks(
        text, settings_.RightMargin - settings_.LongDescCol, breaks,
        [this](std::string_view piece) { AddContinuation(piece); }, ListingEntry::kSlots);
  }

 private:
  // Every continuation line starts with the same prefix: blanks, ContChar
  // and one blank. It is built once, in the first line, and copied from there.
  void AddContinuation(std::string_view piece) {
    const size_t slot = static_cast<size_t>(entry_.ContCount++);
    std::string& line = entry_.ContLines[slot];
    if (slot == 0) {
      line.assign(static_cast<size_t>(std::max(0, settings_.LongDescCol - 3)), ' ');
      line.append(settings_.ContChar);
      line.push_back(' ');
      prefix_length_ = line.size();
    } else {
      line.assign(entry_.ContLines[0], 0, prefix_length_);
    }
    line.append(piece);
  }

  const SettingsRecord& settings_;
  ListingEntry& entry_;
  ComposeMode mode_;
  size_t prefix_length_ = 0;
};

// One composition for both uses; the settings are only read.
bool ComposeEntry(EntryTexts& texts, const SettingsRecord& settings, ListingEntry& entry,
                  ComposeMode mode) {
  EntryComposer composer(settings, entry, mode);
  composer.Start();

  const std::string_view flag = settings.FlagText;
  std::string& title = texts.TitleText;
  if (!ContainsFlag(title, flag)) {
    const std::string_view trimmed = TrimBlanks(title);
    const size_t start = static_cast<size_t>(trimmed.data() - title.data());
    title.erase(start + trimmed.size());
    title.erase(0, start);
    title.push_back(' ');
    title.append(flag);
  }
  if (settings.TitleCol == 0 && !ContainsFlag(texts.LongText, flag)) {
    texts.LongText.insert(0, 1, ' ');
    texts.LongText.insert(0, flag);
  }

  if (settings.NameCol > 0 && !composer.Place(texts.NameText, settings.NameCol)) return false;
  if (settings.SizeCol > 0 && !composer.PlaceSize(texts.SizeText)) return false;
  if (settings.DateCol > 0 && !composer.PlaceDate(texts.DateText)) return false;

  if (settings.ShortDescCol > 0) {
    const std::string_view text =
        CutTo(texts.ShortText, settings.RightMargin - settings.ShortDescCol);
    if (!composer.Place(text, settings.ShortDescCol)) return false;
  }
  if (settings.TitleCol > 0) {
    // The lists keep one column free before the margin; the sample does not.
    const int room =
        settings.RightMargin - settings.TitleCol - (mode == ComposeMode::kListing ? 1 : 0);
    if (!composer.Place(CutTo(title, room), settings.TitleCol)) return false;
  }
  if (settings.LongDescCol > 0) composer.WrapLongText(TrimBlanks(texts.LongText));
  return true;
}

}  // namespace

void ComposeListingEntry(EntryTexts& texts, const SettingsRecord& settings, ListingEntry& entry) {
  static_cast<void>(ComposeEntry(texts, settings, entry, ComposeMode::kListing));
}

EntryTexts SampleEntryTexts() {
  SettingsRecord settings;
  settings.ArchiveExt = kSampleArchiveExt;
  EntryTexts texts;
  ConvertRecord(SampleRecord(), settings, texts);
  return texts;
}

bool ComposeSampleEntry(const SettingsRecord& settings, ListingEntry& entry) {
  EntryTexts texts = SampleEntryTexts();
  return ComposeEntry(texts, settings, entry, ComposeMode::kSample);
}

void AppendListEntry(const CatalogRecord& record, const SettingsRecord& settings,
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

void AppendReportBlock(const CatalogRecord& record, const SettingsRecord& settings,
                       LineBlock& lines) {
  // Only the space and the comma end a description line of the report.
  constexpr BreakSet kBreaks(" ,");
  EntryTexts texts;
  std::string line;
  ConvertRecord(record, settings, texts);
  const std::string_view mark = texts.IsNew ? report_block::kNewMark : std::string_view();
  report_block::HeadTemplate().Format({record.FileName(), texts.TitleText, mark}, line);
  lines.Add(line);
  WrapAtBreaks(texts.LongText, report_block::kWrapWidth, kBreaks, [&lines](std::string_view piece) {
    lines.AddJoined(report_block::kDescIndent, piece);
  });
  lines.Add("");
  report_block::DateTemplate().Format({texts.DateText}, line);
  lines.Add(line);
  report_block::SizeTemplate().Format({texts.SizeText}, line);
  lines.Add(line);
  lines.AddJoined(report_block::kSubmitterLead, record.Submitter());
  lines.Add(report_block::kSeparator);
}

}  // namespace zambbs::model
