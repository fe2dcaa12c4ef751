// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/iso9660_records.h"

#include <cstring>

namespace zambbs::host::iso9660 {

namespace {

// The fixed part of a directory record (ECMA-119 9.1), up to its name.
constexpr size_t kRecordFixedSize = 33;
constexpr size_t kExtentAt = 2;  // both-endian 32 bits: little-endian first
constexpr size_t kSizeAt = 10;   // both-endian 32 bits
constexpr size_t kFlagsAt = 25;
constexpr size_t kNameLengthAt = 32;
constexpr uint8_t kDirectoryFlag = 0x02;
// Where a primary or supplementary descriptor holds its root's record, and
// a supplementary one its escape sequences.
constexpr size_t kRootRecordAt = 156;
constexpr size_t kRootRecordSize = 34;
constexpr size_t kEscapesAt = 88;
// Rock Ridge: the NM flags of "." and "..", and the RR entry's flag that
// says NM entries are present. A name grows to at most this many bytes.
constexpr uint8_t kNmCurrent = 0x02;
constexpr uint8_t kNmParent = 0x04;
constexpr uint8_t kRrHasNm = 0x08;
constexpr size_t kMaxRockName = 254;

uint8_t Byte(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

uint32_t Little32(std::string_view bytes, size_t at) {
  return uint32_t{Byte(bytes, at)} | uint32_t{Byte(bytes, at + 1)} << 8 |
         uint32_t{Byte(bytes, at + 2)} << 16 | uint32_t{Byte(bytes, at + 3)} << 24;
}

// The bytes up to the first NUL, as C strings hold names.
std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xc0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

// A Joliet name: UCS-2 big-endian (UTF-16 pairs taken as such), up to its
// first U+0000; a unit that is no character is U+FFFD.
std::string JolietName(std::string_view bytes) {
  std::string name;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = uint32_t{Byte(bytes, i)} << 8 | Byte(bytes, i + 1);
    if (unit == 0) break;
    if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < bytes.size()) {
      const uint32_t low = uint32_t{Byte(bytes, i + 2)} << 8 | Byte(bytes, i + 3);
      if (low >= 0xdc00 && low < 0xe000) {
        unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
        i += 2;
      }
    }
    if (unit >= 0xd800 && unit < 0xe000) unit = 0xfffd;
    AppendUtf8(name, unit);
  }
  return name;
}

// The name the Rock Ridge NM entries of a record's system use area give,
// empty when it has none: the entries are read until one is damaged, an
// RR entry says there are no NM entries, or an RE entry marks a relocated
// folder (which keeps its ISO 9660 name).
std::string RockRidgeName(std::string_view area) {
  std::string name;
  bool full = false;
  while (area.size() > 1) {
    if (area.size() < 4) break;
    const size_t length = Byte(area, 2);
    if (length < 4 || length > area.size()) break;
    const std::string_view entry = area.substr(0, length);
    const std::string_view signature = entry.substr(0, 2);
    area.remove_prefix(length);
    if (signature == "RR") {
      if (length < 5 || (Byte(entry, 4) & kRrHasNm) == 0) break;
    } else if (signature == "RE") {
      return "";
    } else if (signature == "NM" && length >= 5 && !full) {
      const uint8_t flags = Byte(entry, 4);
      if ((flags & (kNmCurrent | kNmParent)) != 0 || (flags & ~1u) != 0) continue;
      const std::string_view part = UpToNul(entry.substr(5));
      if (name.size() + (length - 5) >= kMaxRockName) {
        full = true;
        continue;
      }
      name += part;
    }
  }
  return name;
}

// The record at the start of bytes, which holds it whole (its length
// checked by the caller), as an entry; nothing when its name runs past it.
std::optional<CdEntry> ParseRecord(std::string_view record, Names names) {
  if (record.size() < kRecordFixedSize + 1) return std::nullopt;
  const size_t name_length = Byte(record, kNameLengthAt);
  if (kRecordFixedSize + name_length > record.size()) return std::nullopt;
  const std::string_view name = record.substr(kRecordFixedSize, name_length);
  CdEntry entry;
  entry.is_folder = (Byte(record, kFlagsAt) & kDirectoryFlag) != 0;
  entry.first_sector = Little32(record, kExtentAt);
  entry.size = Little32(record, kSizeAt);
  // The system use area follows the name and the byte that pads it to an
  // even length.
  const size_t area_at = kRecordFixedSize + name_length + (name_length % 2 == 0 ? 1 : 0);
  if (area_at < record.size()) entry.disc_name = RockRidgeName(record.substr(area_at));
  if (!entry.disc_name.empty()) return entry;
  if (name_length == 1 && (name[0] == '\0' || name[0] == '\1')) {
    entry.disc_name = name[0] == '\0' ? "." : "..";
  } else if (names == Names::kJoliet) {
    entry.disc_name = JolietName(name);
  } else {
    entry.disc_name = std::string(UpToNul(name));
  }
  return entry;
}

}  // namespace

Descriptor KindOfDescriptor(std::string_view sector) {
  if (sector.size() < kSectorSize || sector.substr(1, 5) != "CD001") return Descriptor::kNone;
  switch (Byte(sector, 0)) {
    case 1:
      return Descriptor::kPrimary;
    case 2: {
      const std::string_view escapes = sector.substr(kEscapesAt, 3);
      if (escapes == "%/@" || escapes == "%/C" || escapes == "%/E") return Descriptor::kJoliet;
      return Descriptor::kOther;
    }
    case 255:
      return Descriptor::kTerminator;
    default:
      return Descriptor::kOther;
  }
}

std::optional<CdEntry> RootOfDescriptor(std::string_view sector) {
  if (sector.size() < kSectorSize) return std::nullopt;
  const std::string_view record = sector.substr(kRootRecordAt, kRootRecordSize);
  if (Byte(record, 0) < kRecordFixedSize + 1) return std::nullopt;
  CdEntry root;
  root.disc_name = "/";
  root.is_folder = true;
  root.first_sector = Little32(record, kExtentAt);
  root.size = Little32(record, kSizeAt);
  return root;
}

std::optional<std::vector<CdEntry>> ParseFolder(std::string_view sectors, Names names) {
  std::vector<CdEntry> entries;
  for (size_t start = 0; start + kSectorSize <= sectors.size(); start += kSectorSize) {
    const std::string_view sector = sectors.substr(start, kSectorSize);
    size_t at = 0;
    // A record of length 0 ends the sector's records; one that would
    // cross into the next sector is not read, as the records of a sector
    // never do.
    while (at < kSectorSize && Byte(sector, at) != 0 && at + Byte(sector, at) <= kSectorSize) {
      const size_t length = Byte(sector, at);
      std::optional<CdEntry> entry = ParseRecord(sector.substr(at, length), names);
      if (!entry) return std::nullopt;
      at += length;
      if (entry->disc_name.empty() || entry->disc_name == "." || entry->disc_name == "..") {
        continue;
      }
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

}  // namespace zambbs::host::iso9660
