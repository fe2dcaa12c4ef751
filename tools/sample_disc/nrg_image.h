// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nero images (.nrg) made from an ISO 9660 image, in the layout of Nero 5.5
// and later: the track's sectors from the file's start, then the chunks that
// describe them ("ETN2": one Mode 1 track written at once, "SINF": one
// session, "MTYP": the medium, "END!"), and the 12-byte footer "NER5" with
// the offset of the first chunk, big-endian as every number in the chunks.

#include <filesystem>
#include <string>

namespace zambbs::sample_disc {

// How the track holds its sectors.
enum class NrgSectors {
  kRaw,   // 2352 bytes each: sync, header, data, EDC and ECC
  kData,  // 2048 bytes each, the data alone, as Nero writes a data CD
};

// Writes nrg from the sectors of iso. An error text, or the empty text when
// the image was written.
std::string WriteNrgImage(const std::filesystem::path& iso, const std::filesystem::path& nrg,
                          NrgSectors sectors = NrgSectors::kRaw);

}  // namespace zambbs::sample_disc
