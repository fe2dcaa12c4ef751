// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ISO 9660 structures (ECMA-119) a disc's folders are read from: the
// volume descriptors from sector 16 on and the directory records of a
// folder, parsed here from sectors the disc's one sector reader gave, for
// every kind of image and for drives alike. Every length a disc gives is
// checked against the bytes it lies in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disc/cd_library.h"

namespace zambbs::host::iso9660 {

inline constexpr uint32_t kSectorSize = CdLibraryDisc::kSectorSize;
// The sector of the first volume descriptor, the primary one.
inline constexpr uint32_t kFirstDescriptorSector = 16;

enum class Descriptor {
  kPrimary,     // type 1, "CD001"
  kJoliet,      // type 2 with the escape sequence of a Joliet level
  kTerminator,  // type 255: the set ends
  kOther,       // a boot record, a supplementary one that is not Joliet
  kNone,        // no volume descriptor at all
};

// What the sector (kSectorSize bytes) holds.
Descriptor KindOfDescriptor(std::string_view sector);

// The root folder a primary or Joliet descriptor names; nothing when its
// root record is damaged.
std::optional<CdEntry> RootOfDescriptor(std::string_view sector);

// How the names of a folder's records are read.
enum class Names {
  kIso9660,  // the bytes as the disc holds them ("BUSINESS.CAT;1")
  kJoliet,   // UCS-2 big-endian, given as UTF-8
};

// The entries of a folder from its sectors (a whole number of them): each
// record's Rock Ridge name (its NM entries) where it has one, else its name
// as names says; "." and ".." left out. Nothing when a record runs past
// its sector.
std::optional<std::vector<CdEntry>> ParseFolder(std::string_view sectors, Names names);

}  // namespace zambbs::host::iso9660
