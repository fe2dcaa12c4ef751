// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/entry_composer.h"

#include <algorithm>
#include <string_view>

#include "console/text_rules.h"
#include "listing/word_wrap.h"

namespace zambbs {

namespace {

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
  EntryTexts texts;
  texts.NameText = "QBBLZM35.ZIP";
  texts.SizeText = "654123";
  texts.DateText = "11-01-94";
  texts.TitleText = "QuibbleZOOM VERSION 3.5";
  texts.ShortText = "QuibbleZOOM is the ONE utility program!";
  texts.LongText = "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!";
  return texts;
}

bool ComposeSampleEntry(const SettingsRecord& settings, ListingEntry& entry) {
  EntryTexts texts = SampleEntryTexts();
  return ComposeEntry(texts, settings, entry, ComposeMode::kSample);
}

}  // namespace zambbs
