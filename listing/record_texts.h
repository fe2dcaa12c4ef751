// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to listing/: the texts of a record as the writers take them,
// views into the record's own bytes, trimmed, and the size text made
// without a string of its own.

#include <array>
#include <string>
#include <string_view>

#include "console/text_rules.h"
#include "listing/catalog.h"

namespace zambbs::record_texts {

// The file name trimmed, without the point and ArchiveExt that NameText adds.
inline std::string_view Name(const CatalogRecord& record) { return TrimBlanks(record.FileName()); }
inline std::string_view Title(const CatalogRecord& record) { return TrimBlanks(record.Title()); }
inline std::string_view Short(const CatalogRecord& record) {
  return TrimBlanks(record.ShortDesc());
}
inline std::string_view Long(const CatalogRecord& record) { return TrimBlanks(record.LongDesc()); }

// DateText: MM?DD?YY as MM-DD-YY.
inline std::array<char, 8> Date(const CatalogRecord& record) {
  const std::string_view date = record.FileDate();
  return {date[0], date[1], '-', date[3], date[4], '-', date[6], date[7]};
}

// The size text: DoubleText of the size, trimmed. Whole numbers, the file
// sizes, are written from their digits; every other value takes
// DoubleText's way. The text holds until the next call.
class SizeText {
 public:
  std::string_view Of(double value);

 private:
  std::array<char, 24> digits_{};
  std::string other_;
};

}  // namespace zambbs::record_texts
