// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/listing_checks.h"

#include <algorithm>
#include <cstring>

#include "console/text_rules.h"
#include "tests/fuzz/fuzz_input.h"

namespace zambbs::fuzz {
namespace {

// Containment as the flag rule has it: an empty flag is in every non-empty
// text, and nothing is in an empty text.
bool Contains(std::string_view text, std::string_view part) {
  // Searching for an empty part succeeds even in an empty text, so the emptiness test has to come
  // first.
  return !text.empty() && text.find(part) != std::string_view::npos;
}

// Besides the space, the ranges are the ASCII characters * + , - . / and : ; < = > ?
bool IsBreakCharacter(char c) { return c == ' ' || (c >= 42 && c <= 47) || (c >= 58 && c <= 63); }

// The long description the wrap works on: the flag in front when the title
// column is exactly 0 and the text lacks it, then trimmed.
std::string WrappedText(const EntryTexts& input, const SettingsRecord& settings) {
  // With TitleCol 0 and FlagText "NEW", the text "Tool" becomes "NEW Tool"; a negative TitleCol
  // adds no flag. CheckListingEntry expects the continuation lines to add up to exactly this text.
  std::string text = input.LongText;
  if (settings.TitleCol == 0 && !Contains(text, settings.FlagText))
    text = settings.FlagText + " " + text;
  return std::string(TrimBlanks(text));
}

// Makes any bytes printable for a failure message: byte 26 becomes \x1A. The loop variable is
// unsigned because a negative char would index outside the hex table. Quotes and backslashes stay
// as they are, so the result is for reading, not for parsing back.
std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      quoted.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      quoted += "\\x";
      quoted.push_back(kHex[c >> 4]);
      quoted.push_back(kHex[c & 15]);
    }
  }
  return quoted + "'";
}

}  // namespace

// Gives all the fields in the order SettingsFromBytes reads them, so a failing case can be rebuilt
// from its message.
std::string ShowSettings(const SettingsRecord& s) {
  return "ListExt=" + Quote(s.ListExt) + " ContChar=" + Quote(s.ContChar) +
         " BlankBetween=" + std::to_string(s.BlankBetween) +
         " NameCol=" + std::to_string(s.NameCol) + " SizeCol=" + std::to_string(s.SizeCol) +
         " DateCol=" + std::to_string(s.DateCol) +
         " ShortDescCol=" + std::to_string(s.ShortDescCol) +
         " TitleCol=" + std::to_string(s.TitleCol) +
         " LongDescCol=" + std::to_string(s.LongDescCol) + " SizeJust=" + Quote(s.SizeJust) +
         " DateJust=" + Quote(s.DateJust) + " ArchiveExt=" + Quote(s.ArchiveExt) +
         " CdDrive=" + Quote(s.CdDrive) + " NewOnly=" + std::to_string(s.NewOnly) +
         " OutDir=" + Quote(s.OutDir) + " FlagText=" + Quote(s.FlagText) +
         " MakeAllFiles=" + std::to_string(s.MakeAllFiles) +
         " RightMargin=" + std::to_string(s.RightMargin);
}

// Records count from 1. A record cut off by the end of the catalogue keeps a fresh CatalogRecord's
// bytes in its tail, and one wholly past the end is returned fresh.
CatalogRecord RecordAt(std::string_view catalogue, int n) {
  CatalogRecord record;
  size_t offset = static_cast<size_t>(n - 1) * CatalogRecord::kSize;
  if (offset < catalogue.size()) {
    size_t count = std::min(CatalogRecord::kSize, catalogue.size() - offset);
    std::memcpy(record.bytes.data(), catalogue.data() + offset, count);
  }
  return record;
}

int RecordCountOf(size_t length) {
  size_t whole = length / CatalogRecord::kSize;
  size_t rest = length % CatalogRecord::kSize;
  if (rest * 2 > CatalogRecord::kSize) return static_cast<int>(whole + 1);
  if (rest * 2 == CatalogRecord::kSize && whole % 2 == 1) return static_cast<int>(whole + 1);
  return static_cast<int>(whole);
}

void CheckEntryTexts(const CatalogRecord& record, const SettingsRecord& settings,
                     const EntryTexts& texts) {
  std::string name = std::string(TrimBlanks(record.FileName())) + "." + settings.ArchiveExt;
  FUZZ_CHECK(texts.NameText == name, "NameText " + Quote(texts.NameText));
  // The length is tested first, so the two index reads cannot run past a shorter text.
  FUZZ_CHECK(texts.DateText.size() == 8 && texts.DateText[2] == '-' && texts.DateText[5] == '-',
             "DateText " + Quote(texts.DateText));
  std::string_view date = record.FileDate();
  // Only the three pairs are compared, because the separators become dashes whatever the record
  // holds: "07/04/91" must give "07-04-91".
  FUZZ_CHECK(texts.DateText.compare(0, 2, date.substr(0, 2)) == 0 &&
                 texts.DateText.compare(3, 2, date.substr(3, 2)) == 0 &&
                 texts.DateText.compare(6, 2, date.substr(6, 2)) == 0,
             "DateText " + Quote(texts.DateText) + " from " + Quote(date));
  // Whatever the double holds (NaN, infinities, denormals, huge values),
  // the size is a short, non-empty, trimmed text.
  FUZZ_CHECK(!texts.SizeText.empty() && texts.SizeText.size() <= 24 &&
                 TrimBlanks(texts.SizeText).size() == texts.SizeText.size(),
             "SizeText " + Quote(texts.SizeText));
  FUZZ_CHECK(texts.TitleText == TrimBlanks(record.Title()), "TitleText " + Quote(texts.TitleText));
  FUZZ_CHECK(texts.ShortText == TrimBlanks(record.ShortDesc()), "ShortText");
  FUZZ_CHECK(texts.LongText == TrimBlanks(record.LongDesc()), "LongText");
  FUZZ_CHECK(texts.IsNew == (record.NewFlag() == 'Y'), "IsNew");
}

// The input must hold the texts as they were before composing; CheckRecords copies them first for
// this.
void CheckListingEntry(const EntryTexts& input, const SettingsRecord& s,
                       const ListingEntry& entry) {
  const std::string where = ShowSettings(s) + " LongText=" + Quote(input.LongText);
  // The sign is tested before the cast, since a negative margin would turn into a huge size.
  const size_t main_size = s.RightMargin > 0 ? static_cast<size_t>(s.RightMargin) : 0;
  FUZZ_CHECK(entry.MainLine.size() == main_size,
             "MainLine of " + std::to_string(entry.MainLine.size()) + " bytes; " + where);
  FUZZ_CHECK(entry.ContCount >= 0 && entry.ContCount <= ListingEntry::kSlots,
             "ContCount " + std::to_string(entry.ContCount) + "; " + where);
  // EntryListText goes by which slots are non-empty and not by ContCount, so a leftover line here
  // would reach the expected list.
  for (int i = entry.ContCount; i < ListingEntry::kSlots; ++i)
    FUZZ_CHECK(entry.ContLines[static_cast<size_t>(i)].empty(),
               "slot " + std::to_string(i + 1) + " past ContCount; " + where);
  if (s.LongDescCol <= 0) {
    FUZZ_CHECK(entry.ContCount == 0, "continuation lines with a hidden long description; " + where);
    return;
  }
  FUZZ_CHECK(entry.ContCount >= 1, "no continuation line; " + where);
  // A long-description column of 1 or 2 leaves no room for leading spaces;
  // from column 3 on the prefix is LongDescCol - 3 spaces, ContChar, one space.
  if (s.LongDescCol < 3) return;
  // For LongDescCol 46 and a one-character ContChar this is 43 spaces, the character and a space,
  // so the text starts in column 46.
  const std::string prefix =
      std::string(static_cast<size_t>(s.LongDescCol - 3), ' ') + s.ContChar + " ";
  // With RightMargin 79 and LongDescCol 46 the width is 33. It can be zero or negative, and then
  // the text is not wrapped at all.
  const int width = s.RightMargin - s.LongDescCol;
  const std::string text = WrappedText(input, s);
  std::string joined;
  for (int i = 0; i < entry.ContCount; ++i) {
    const std::string& line = entry.ContLines[static_cast<size_t>(i)];
    const std::string at = "line " + std::to_string(i + 1) + " " + Quote(line) + "; " + where;
    FUZZ_CHECK(line.compare(0, prefix.size(), prefix) == 0, "prefix missing, " + at);
    std::string_view content = std::string_view(line).substr(std::min(prefix.size(), line.size()));
    const bool last = i + 1 == entry.ContCount;
    // The twelfth slot, never written, takes whatever text is left.
    const bool overflow_slot = i + 1 == ListingEntry::kSlots;
    if (width > 0 && !overflow_slot) {
      FUZZ_CHECK(content.size() <= static_cast<size_t>(width), "longer than the wrap width, " + at);
      if (!last) {
        // This has to come before the next check, which calls back() on the content.
        FUZZ_CHECK(!content.empty(), "a line that takes no text, " + at);
        // At width 8, "alpha beta" splits into "alpha " and "beta": the break character stays at
        // the end of its line.
        FUZZ_CHECK(content.size() == static_cast<size_t>(width) || IsBreakCharacter(content.back()),
                   "a short line that does not end at a break character, " + at);
      }
    }
    // Nothing is put between the pieces, so a character lost, doubled or trimmed at a wrap makes
    // the final comparison fail.
    joined += content;
  }
  if (width <= 0) FUZZ_CHECK(entry.ContCount == 1, "no wrap width but several lines; " + where);
  FUZZ_CHECK(joined == text, "the lines do not hold the text " + Quote(text) + "; " + where);
}

// Builds the bytes one entry should add to a list file. Only the first kWritten slots count, so
// text in the overflow slot never appears.
std::string EntryListText(const SettingsRecord& settings, const ListingEntry& entry) {
  std::string text = entry.MainLine + "\r\n";
  for (int i = 0; i < ListingEntry::kWritten; ++i) {
    const std::string& line = entry.ContLines[static_cast<size_t>(i)];
    if (!line.empty()) text += line + "\r\n";
  }
  // The separating line holds one space rather than being empty, and it is left out when the long
  // description is hidden, even with BlankBetween on.
  if (IsOn(settings.BlankBetween) && settings.LongDescCol > 0) text += " \r\n";
  return text;
}

}  // namespace zambbs::fuzz
