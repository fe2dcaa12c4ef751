// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sample_disc/nrg_image.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "tools/sample_disc/raw_image.h"

namespace zambbs::sample_disc {

namespace {

void AppendBigEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void AppendChunk(std::string& out, std::string_view id, const std::string& body) {
  out += id;
  AppendBigEndian(out, body.size(), 4);
  out += body;
}

// The track holds whole raw sectors (sync, header, data, EDC and ECC), which
// libcdio reads as Mode 1 when the track's length tells it their size: a
// length that 2048 or 2336 divides would be taken for sectors of that size,
// so the track is padded with empty sectors past such a count.
uint32_t TrackSectors(uint32_t data_sectors) {
  uint32_t count = std::max<uint32_t>(data_sectors, 1);
  while (uint64_t{count} * kRawSectorSize % 2048 == 0 ||
         uint64_t{count} * kRawSectorSize % 2336 == 0) {
    ++count;
  }
  return count;
}

}  // namespace

std::string WriteNrgImage(const std::filesystem::path& iso, const std::filesystem::path& nrg,
                          NrgSectors kind) {
  std::error_code error;
  const uintmax_t iso_size = std::filesystem::file_size(iso, error);
  if (error) return "cannot open " + iso.string();
  std::ifstream in(iso, std::ios::binary);
  if (!in) return "cannot open " + iso.string();
  std::ofstream out(nrg, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write " + nrg.string();

  const uint32_t data_sectors =
      static_cast<uint32_t>((iso_size + kDataSectorSize - 1) / kDataSectorSize);
  const bool raw = kind == NrgSectors::kRaw;
  const uint32_t sectors = raw ? TrackSectors(data_sectors) : data_sectors;
  std::vector<char> data(kDataSectorSize);
  for (uint32_t lba = 0; lba < sectors; ++lba) {
    std::fill(data.begin(), data.end(), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad()) return "cannot read " + iso.string();
    if (raw) {
      const auto sector = RawMode1Sector(lba, std::string_view(data.data(), data.size()));
      out.write(reinterpret_cast<const char*>(sector.data()), sector.size());
    } else {
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
  }
  const uint64_t track_bytes = uint64_t{sectors} * (raw ? kRawSectorSize : kDataSectorSize);

  std::string track;  // ETN2: offset, length, mode (0: Mode 1), first sector, reserved
  AppendBigEndian(track, 0, 8);
  AppendBigEndian(track, track_bytes, 8);
  AppendBigEndian(track, 0, 4);
  AppendBigEndian(track, 0, 4);
  AppendBigEndian(track, 0, 8);
  std::string one;
  AppendBigEndian(one, 1, 4);
  std::string chunks;
  AppendChunk(chunks, "ETN2", track);
  AppendChunk(chunks, "SINF", one);
  AppendChunk(chunks, "MTYP", one);
  AppendChunk(chunks, "END!", "");
  chunks += "NER5";
  AppendBigEndian(chunks, track_bytes, 8);
  out.write(chunks.data(), static_cast<std::streamsize>(chunks.size()));
  out.close();
  if (!out) return "cannot write " + nrg.string();
  return "";
}

}  // namespace zambbs::sample_disc
