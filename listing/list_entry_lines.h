// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One record's entry: its main line and its continuation lines, laid out
// straight from the record's bytes. The category lists and the layout
// screen's sample are both made here, by the same rules; the sample differs
// in the few that EntryRules names. What the layout fixes for the whole run
// is worked out once, the texts stay in the record, and the settings' texts
// stay in the settings: of the flag text only what a written line shows is
// ever copied, and the continuation character only into the line being
// written, so that a setting of many megabytes is held once more at most.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/record_texts.h"
#include "listing/settings_record.h"

namespace zambbs {

// A composed entry as the layout screen shows it.
struct ListingEntry {
  // The continuation lines a description may make, and those written.
  static constexpr int kSlots = 12;
  static constexpr int kWritten = 10;
  // Exactly RightMargin characters (none when RightMargin is 0 or below).
  std::string MainLine;
  // ContLines[0] is continuation line 1; slots past ContCount are empty.
  std::array<std::string, kSlots> ContLines;
  int ContCount = 0;
};

// kList: the category lists. kSample: the layout screen's sample, which
// checks every placed character of the main line for overlap and for columns
// outside 1..RightMargin, lets the title reach one column further, breaks
// the long description at spaces only and has no separator line.
enum class EntryRules { kList, kSample };

// A continuation line in the parts it is written in, one after the other:
// the blanks before the continuation character, the character, a blank and
// the piece of the description.
using ContinuationParts = std::array<std::string_view, 4>;

class ListEntryLines {
 public:
  // The settings' texts are used where they stand: settings must outlive
  // the maker. With kSample rules the archive extension is the sample's.
  explicit ListEntryLines(const SettingsRecord& settings, EntryRules rules = EntryRules::kList);

  // The record's lines in its category list, each with its CR LF, at the
  // end of lines: the main line, the first ten continuation lines, and the
  // separator line when BlankBetween is on.
  void ComposeListingEntry(const CatalogRecord& record, LineBlock& lines);

  // The record's entry without line ends; with kSample rules, false when
  // the overlap check fails.
  bool Compose(const CatalogRecord& record, ListingEntry& entry);

  // The record's lines without line ends, each in its parts, one at a time
  // to add_line: the main line (one part), then the continuation lines.
  // With kSample rules, when the overlap check fails, false and no line.
  using AddLine = std::function<void(std::span<const std::string_view>)>;
  bool ComposeLines(const CatalogRecord& record, const AddLine& add_line);

 private:
  enum class Justify { kNone, kLeft, kRight };

  // The fields of the main line, in their order: where two share columns
  // the later one wins.
  void PlaceFields(char* line, const CatalogRecord& record);
  ContinuationParts Continuation(std::string_view piece) const {
    return {blanks_, cont_char_, " ", piece};
  }
  void Place(char* line, std::string_view text, int64_t first);
  bool IsFree(const char* line, size_t size, int64_t first) const;
  void PlaceName(char* line, std::string_view name);
  void PlaceSize(char* line, std::string_view size);
  void PlaceDate(char* line, const CatalogRecord& record);
  void PlaceTitle(char* line, std::string_view title);
  // The long description, with the flag in front where the rules put it
  // there, wrapped into continuation pieces for add_piece.
  template <typename AddPiece>
  void WrapLongText(std::string_view text, AddPiece&& add_piece);
  template <typename AddPiece>
  void Wrap(std::string_view text, size_t total, AddPiece&& add_piece) const;

  // max(0, RightMargin): the length of the main line.
  int64_t width_ = 0;
  int64_t right_margin_ = 0;
  int64_t name_col_ = 0;
  int64_t size_col_ = 0;
  int64_t date_col_ = 0;
  int64_t short_col_ = 0;
  int64_t title_col_ = 0;
  int64_t long_col_ = 0;
  // RightMargin - TitleCol less the columns the rules keep free.
  int64_t title_room_ = 0;
  Justify size_justify_ = Justify::kNone;
  Justify date_justify_ = Justify::kNone;
  std::string_view archive_ext_;
  std::string_view flag_;
  // The flag without its leading blanks, and trimmed at both ends: where
  // the flag goes in front of the long description, the trim of that text
  // starts or ends in the flag.
  size_t flag_lead_ = 0;
  size_t flag_trimmed_size_ = 0;
  // The blanks before ContChar on a continuation line, and ContChar.
  std::string blanks_;
  std::string_view cont_char_;
  // The three joined, unless ContChar is a write piece or more.
  std::string prefix_;
  // The main line for ComposeLines.
  std::string main_line_;
  int64_t wrap_width_ = 0;
  bool separator_ = false;
  EntryRules rules_ = EntryRules::kList;
  // With kSample rules: whether a placed character met another or fell
  // outside the line.
  bool overlap_ = false;
  // The flag, a blank and the long description, as far as written lines
  // can reach.
  std::string flagged_long_;
  record_texts::SizeText size_text_;
};

// The fixed sample record of the layout screen, whatever the settings:
// QBBLZM35.ZIP, 654123 bytes, 11-01-94, its title and descriptions.
const CatalogRecord& SampleRecord();
// The archive extension the sample shows.
inline constexpr std::string_view kSampleArchiveExt = "ZIP";

// The layout screen's composition of the sample (EntryRules::kSample), on
// a layout settled by SettleLayout. False when the overlap check fails.
bool ComposeSampleEntry(const SettingsRecord& settings, ListingEntry& entry);
// The same, a line at a time, as ListEntryLines::ComposeLines: the screen
// writes each as it comes, so that no more than one is ever held.
bool ComposeSampleLines(const SettingsRecord& settings, const ListEntryLines::AddLine& add_line);

}  // namespace zambbs
