// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Raw CD images made from an ISO 9660 image: each 2048-byte sector becomes a
// Mode 1 sector of 2352 bytes (sync, header, data, EDC and ECC), as a disc
// archive's .bin holds it, with a cue sheet naming the .bin beside it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zambbs::sample_disc {

inline constexpr size_t kDataSectorSize = 2048;
inline constexpr size_t kRawSectorSize = 2352;

// The raw sector of logical sector lba holding data (kDataSectorSize bytes).
std::array<uint8_t, kRawSectorSize> RawMode1Sector(uint32_t lba, std::string_view data);

// The raw Mode 2 Form 1 sector (CD-ROM XA) of logical sector lba holding
// data: sync, header, the subheader twice, data, EDC and ECC.
std::array<uint8_t, kRawSectorSize> RawMode2Form1Sector(uint32_t lba, std::string_view data);

enum class RawMode {
  kMode1,       // MODE1/2352
  kMode2Form1,  // MODE2/2352, as CD-ROM XA discs are written
};

// Writes bin from the sectors of iso and the cue sheet cue for it. An error
// text, or the empty text when both were written.
std::string WriteRawImage(const std::filesystem::path& iso, const std::filesystem::path& bin,
                          const std::filesystem::path& cue, RawMode mode = RawMode::kMode1);

}  // namespace zambbs::sample_disc
