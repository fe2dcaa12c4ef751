// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calls into libcdio and libiso9660, made only inside the disc helper
// process (host/disc/cd_helper.h): the libraries trust what a disc says about
// itself, and a damaged one can make them crash.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zambbs::host {

// One entry of a folder on the disc (host/disc/iso9660_records.h reads
// them).
struct CdEntry {
  // The name as the disc gives it ("BUSINESS.CAT;1", "Business.CAT").
  std::string disc_name;
  bool is_folder = false;
  // The first sector of its extent and its length in bytes.
  uint32_t first_sector = 0;
  uint64_t size = 0;
};

// An image or a drive opened through the libraries.
class CdLibraryDisc {
 public:
  static constexpr uint32_t kSectorSize = 2048;

  // Nothing when no ISO 9660 volume can be read from the file or device.
  // named, when given, is the image's own name, whose suffix tells its kind
  // (.cue, .nrg), where path is another name for the same open file
  // (/proc/self/fd/N).
  static std::unique_ptr<CdLibraryDisc> Open(const std::filesystem::path& path,
                                             const std::filesystem::path& named = {});
  ~CdLibraryDisc();
  CdLibraryDisc(const CdLibraryDisc&) = delete;
  CdLibraryDisc& operator=(const CdLibraryDisc&) = delete;

  // count sectors from first into buffer; false when any cannot be read.
  bool ReadSectors(uint32_t first, uint32_t count, char* buffer);
  // Where the sectors lie in a file, when they lie in one file at a fixed
  // framing: sector n is the kSectorSize bytes from n * frame_size +
  // data_offset of file. Known for a plain image (frame 2048, offset 0) and
  // for a cue sheet of one data track from the start of one .bin, whose
  // framing is checked against sectors the library reads; nothing for the
  // rest.
  struct Framing {
    std::string file;
    uint32_t frame_size = 0;
    uint32_t data_offset = 0;
  };
  std::optional<Framing> DirectFraming();

  struct Handles;

 private:
  explicit CdLibraryDisc(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

}  // namespace zambbs::host
