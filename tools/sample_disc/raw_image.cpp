// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sample_disc/raw_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace zambbs::sample_disc {

namespace {

// The tables of the EDC (a CRC-32 of polynomial 0xD8018001, bits reversed)
// and of the Reed-Solomon parity in GF(2^8) with polynomial 0x11D.
struct Tables {
  std::array<uint8_t, 256> ecc_f{};
  std::array<uint8_t, 256> ecc_b{};
  std::array<uint32_t, 256> edc{};

  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      // Doubles i in the field: 0x80 shifts to 0x100, and the XOR with 0x11D brings it back to
      // 0x1D.
      const uint32_t j = ((i << 1) ^ ((i & 0x80) ? 0x11D : 0)) & 0xFF;
      ecc_f[i] = static_cast<uint8_t>(j);
      // The inverse of multiplying by 3, since i ^ j is i plus its double; 0x80 ^ 0x1D = 0x9D, so
      // entry 0x9D holds 0x80.
      ecc_b[i ^ j] = static_cast<uint8_t>(i);
      uint32_t edc_value = i;
      for (int k = 0; k < 8; ++k)
        edc_value = (edc_value >> 1) ^ ((edc_value & 1) ? 0xD8018001u : 0);
      edc[i] = edc_value;
    }
  }
};

const Tables& Luts() {
  // Built once, on the first call, and shared by all later ones.
  static const Tables tables;
  return tables;
}

uint32_t Edc(const uint8_t* bytes, size_t size) {
  uint32_t edc = 0;
  for (size_t i = 0; i < size; ++i) edc = (edc >> 8) ^ Luts().edc[(edc ^ bytes[i]) & 0xFF];
  return edc;
}

// One of the two parity codes (P: 86 columns of 24, Q: 52 diagonals of 43)
// over the sector from its header on.
void EccBlock(const uint8_t* src, uint32_t major_count, uint32_t minor_count, uint32_t major_mult,
              uint32_t minor_inc, uint8_t* dest) {
  const uint32_t size = major_count * minor_count;
  for (uint32_t major = 0; major < major_count; ++major) {
    // Majors go in pairs because the code runs separately over even and odd bytes. For P, major 5
    // starts at 2 * 2 + 1 = 5; for Q, at 2 * 86 + 1 = 173.
    uint32_t index = (major >> 1) * major_mult + (major & 1);
    uint8_t ecc_a = 0;
    uint8_t ecc_b = 0;
    for (uint32_t minor = 0; minor < minor_count; ++minor) {
      const uint8_t value = src[index];
      index += minor_inc;
      // One subtraction is enough, as both index and step are below size. Q's diagonal 51 starts
      // at 2151, and its next index, 2239, wraps to 3 in 2236.
      if (index >= size) index -= size;
      ecc_a ^= value;
      ecc_b ^= value;
      ecc_a = Luts().ecc_f[ecc_a];
    }
    // Solves for the two parity bytes: the first is (twice the weighted sum, XOR the plain sum)
    // divided by 3, and the second makes the XOR over the whole codeword zero.
    ecc_a = Luts().ecc_b[Luts().ecc_f[ecc_a] ^ ecc_b];
    dest[major] = ecc_a;
    dest[major + major_count] = ecc_a ^ ecc_b;
  }
}

// Takes values below 100: 59 becomes 0x59.
uint8_t Bcd(uint32_t value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

}  // namespace

std::array<uint8_t, kRawSectorSize> RawMode1Sector(uint32_t lba, std::string_view data) {
  std::array<uint8_t, kRawSectorSize> sector{};
  // Sync: 00, ten FF, 00.
  std::memset(sector.data() + 1, 0xFF, 10);
  // Header: the address as minute, second and frame, counted from the
  // 2-second lead-in, then the mode.
  const uint32_t frame = lba + 150;
  // There are 75 frames to a second, so lba 0 is frame 150, stored as 00 02 00, and lba 16 as 00
  // 02 16.
  sector[12] = Bcd(frame / (60 * 75));
  sector[13] = Bcd(frame / 75 % 60);
  sector[14] = Bcd(frame % 75);
  sector[15] = 1;
  // Shorter data leaves zeros behind it; longer data is cut.
  std::memcpy(sector.data() + 16, data.data(), std::min(data.size(), kDataSectorSize));
  // Covers sync, header and data, 2064 bytes, and is stored low byte first right after them.
  const uint32_t edc = Edc(sector.data(), 16 + kDataSectorSize);
  for (int i = 0; i < 4; ++i) sector[2064 + i] = static_cast<uint8_t>(edc >> (8 * i));
  // Eight zero bytes, then the P and the Q parity.
  EccBlock(sector.data() + 12, 86, 24, 2, 86, sector.data() + 2076);
  // Q must come second: its 2236 bytes from the header reach offset 2248 and so take in the P
  // parity just written.
  EccBlock(sector.data() + 12, 52, 43, 86, 88, sector.data() + 2248);
  return sector;
}

std::array<uint8_t, kRawSectorSize> RawMode2Form1Sector(uint32_t lba, std::string_view data) {
  // Borrowed for the sync and the address; the rest is replaced below.
  std::array<uint8_t, kRawSectorSize> sector = RawMode1Sector(lba, "");
  sector[15] = 2;
  // The subheader, twice: file 0, channel 0, a data sector, no coding.
  for (int copy = 0; copy < 2; ++copy) sector[16 + 4 * copy + 2] = 0x08;
  // Clears the Mode 1 EDC and parity too, because here the data starts 8 bytes later and the EDC
  // sits at 2072.
  std::memset(sector.data() + 24, 0, kRawSectorSize - 24);
  std::memcpy(sector.data() + 24, data.data(), std::min(data.size(), kDataSectorSize));
  // Starts at the subheader, leaving out sync and header: 2056 bytes.
  const uint32_t edc = Edc(sector.data() + 16, 8 + kDataSectorSize);
  for (int i = 0; i < 4; ++i) sector[2072 + i] = static_cast<uint8_t>(edc >> (8 * i));
  // The parity is computed as if the header were zero.
  std::array<uint8_t, kRawSectorSize> zeroed = sector;
  // Done on a copy, so that the real header stays in the sector; only the 276 parity bytes are
  // copied back.
  std::memset(zeroed.data() + 12, 0, 4);
  EccBlock(zeroed.data() + 12, 86, 24, 2, 86, zeroed.data() + 2076);
  EccBlock(zeroed.data() + 12, 52, 43, 86, 88, zeroed.data() + 2248);
  std::memcpy(sector.data() + 2076, zeroed.data() + 2076, kRawSectorSize - 2076);
  return sector;
}

std::string WriteRawImage(const std::filesystem::path& iso, const std::filesystem::path& bin,
                          const std::filesystem::path& cue, RawMode mode) {
  std::ifstream in(iso, std::ios::binary);
  if (!in) return "cannot open " + iso.string();
  std::ofstream out(bin, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write " + bin.string();
  std::vector<char> data(kDataSectorSize);
  for (uint32_t lba = 0;; ++lba) {
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    // A short last read is still a sector: its tail is zeroed so that nothing of the sector before
    // it remains.
    std::fill(data.begin() + got, data.end(), '\0');
    const std::string_view bytes(data.data(), data.size());
    const auto sector =
        mode == RawMode::kMode1 ? RawMode1Sector(lba, bytes) : RawMode2Form1Sector(lba, bytes);
    out.write(reinterpret_cast<const char*>(sector.data()), sector.size());
  }
  // The loop ends alike at the end of the file and on a read error; this tells them apart.
  if (in.bad()) return "cannot read " + iso.string();
  // Closing flushes the buffer, so a late write failure shows in the check that follows.
  out.close();
  if (!out) return "cannot write " + bin.string();

  std::ofstream sheet(cue, std::ios::binary | std::ios::trunc);
  // Names the .bin without its folder, so the sheet finds it only when both lie side by side.
  sheet << "FILE \"" << bin.filename().string() << "\" BINARY\r\n"
        << (mode == RawMode::kMode1 ? "  TRACK 01 MODE1/2352\r\n" : "  TRACK 01 MODE2/2352\r\n")
        << "    INDEX 01 00:00:00\r\n";
  sheet.close();
  if (!sheet) return "cannot write " + cue.string();
  return "";
}

}  // namespace zambbs::sample_disc
