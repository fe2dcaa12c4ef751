// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 550-byte catalogue record, field by field: where each field starts and
// how many bytes it takes. Everything that reads or writes a record's bytes
// takes its places from here.

#include <cstddef>
#include <string_view>

namespace zambbs::record_layout {

struct Field {
  size_t offset;
  size_t size;
  constexpr size_t end() const { return offset + size; }
};

// The file name without its extension, blank-filled.
inline constexpr Field kName{0, 8};
// MM?DD?YY, whatever the two separators are.
inline constexpr Field kDate{kName.end(), 8};
// The file size, a little-endian IEEE double.
inline constexpr Field kSize{kDate.end(), 8};
inline constexpr Field kSubmitter{kSize.end(), 30};
inline constexpr Field kTitle{kSubmitter.end(), 50};
inline constexpr Field kShortDesc{kTitle.end(), 46};
inline constexpr Field kLongDesc{kShortDesc.end(), 399};
// "Y" for a new or updated file.
inline constexpr Field kNewFlag{kLongDesc.end(), 1};

inline constexpr size_t kRecordSize = kNewFlag.end();
static_assert(kRecordSize == 550, "a catalogue record is 550 bytes");

// The field's bytes in a record's bytes.
constexpr std::string_view Bytes(const char* record, Field field) {
  return {record + field.offset, field.size};
}

}  // namespace zambbs::record_layout
