// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cd_library.h"

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <fstream>
#include <string_view>
#include <utility>

#include "host/files/dos_path.h"
#include "host/files/unique_fd.h"

namespace zambbs::host {

namespace fs = std::filesystem;

// An image of 2048-byte sectors is read through libiso9660 alone (iso);
// a .cue, a .nrg and a drive through libcdio, which knows their framing
// (cdio). Exactly one of the two is set.
struct CdLibraryDisc::Handles {
  iso9660_t* iso = nullptr;
  CdIo_t* cdio = nullptr;
  // libiso9660 reads several sectors at once only from an image of
  // 2048-byte sectors; one found by its fuzzy search is read one by one.
  bool one_sector_a_read = false;
  // Opened through a cue sheet.
  bool bincue = false;
  std::string path;

  ~Handles() {
    if (iso) iso9660_close(iso);
    if (cdio) cdio_destroy(cdio);
  }
};

namespace {

// The libraries report what they meet on a bad disc through a log handler
// whose default prints to stderr and ends the program on an error. Every
// fault reaches the caller as a return value, so the messages are dropped.
void DropLibraryMessage(cdio_log_level_t, const char*) {}

bool IsBlockDevice(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

// Whether the block device is a CD drive: one that answers the CD-ROM
// ioctls. Another block device (a loop device, a USB stick, a partition)
// holds the disc's file system as an image holds it.
bool IsCdDrive(const fs::path& path) {
  UniqueFd device(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return device.valid() && ioctl(device.get(), CDROM_GET_CAPABILITY, 0) >= 0;
}

bool HasSuffix(const fs::path& path, std::string_view suffix) {
  return EqualsIgnoringAsciiCase(path.extension().string(), suffix);
}

// A cue sheet, a Nero image or a drive through libcdio, with the ISO 9660
// volume read from it; nullptr when either fails.
CdIo_t* OpenThroughCdio(const fs::path& path, driver_id_t driver) {
  CdIo_t* cdio = cdio_open(path.c_str(), driver);
  if (cdio && !iso9660_fs_read_superblock(cdio, ISO_EXTENSION_ALL)) {
    cdio_destroy(cdio);
    cdio = nullptr;
  }
  return cdio;
}

// The sector of the primary volume descriptor.
constexpr uint32_t kVolumeDescriptorSector = 16;

// How far off its usual place libiso9660 may find the ISO 9660 volume
// descriptor in a file of other framing (a raw .bin without its cue sheet).
constexpr uint16_t kFuzzSectors = 20;

}  // namespace

CdLibraryDisc::CdLibraryDisc(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

CdLibraryDisc::~CdLibraryDisc() = default;

std::unique_ptr<CdLibraryDisc> CdLibraryDisc::Open(const fs::path& path, const fs::path& named) {
  cdio_log_set_handler(DropLibraryMessage);
  const fs::path& kind = named.empty() ? path : named;
  auto handles = std::make_unique<Handles>();
  handles->path = path.string();
  if (IsBlockDevice(path) && IsCdDrive(path)) {
    handles->cdio = OpenThroughCdio(path, DRIVER_DEVICE);
  } else if (HasSuffix(kind, ".cue")) {
    handles->cdio = OpenThroughCdio(path, DRIVER_BINCUE);
    handles->bincue = true;
  } else if (HasSuffix(kind, ".nrg") && (handles->cdio = OpenThroughCdio(path, DRIVER_NRG))) {
    // Read through libcdio, which knows the track's framing.
  } else {
    // An image of 2048-byte sectors; also a Nero image whose track has such
    // sectors, which holds the volume as an ISO 9660 image does, before its
    // chunks (libcdio 2.1 reads that track 16 bytes off).
    handles->iso = iso9660_open_ext(path.c_str(), ISO_EXTENSION_ALL);
    if (!handles->iso) {
      handles->iso = iso9660_open_fuzzy_ext(path.c_str(), ISO_EXTENSION_ALL, kFuzzSectors);
      handles->one_sector_a_read = true;
    }
  }
  if (!handles->iso && !handles->cdio) return nullptr;
  return std::unique_ptr<CdLibraryDisc>(new CdLibraryDisc(std::move(handles)));
}

std::optional<CdLibraryDisc::Framing> CdLibraryDisc::DirectFraming() {
  if (handles_->iso) {
    if (handles_->one_sector_a_read) return std::nullopt;
    return Framing{handles_->path, kSectorSize, 0};
  }
  CdIo_t* cdio = handles_->cdio;
  if (!handles_->bincue || cdio_get_num_tracks(cdio) != 1 || cdio_get_first_track_num(cdio) != 1 ||
      cdio_get_track_format(cdio, 1) != TRACK_FORMAT_DATA || cdio_get_track_lsn(cdio, 1) != 0) {
    return std::nullopt;
  }
  const char* source = cdio_get_arg(cdio, "source");
  if (!source) return std::nullopt;
  std::ifstream bin(source, std::ios::binary);
  struct stat info {};
  if (!bin || stat(source, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  for (const Framing& framing : {Framing{source, 2352, 16}, Framing{source, kSectorSize, 0}}) {
    if (size % framing.frame_size != 0) continue;
    const uint64_t sectors = size / framing.frame_size;
    // The volume descriptor and the last sector, as the library reads them
    // and as they lie in the file.
    bool same = sectors > kVolumeDescriptorSector;
    for (uint64_t n : {uint64_t{kVolumeDescriptorSector}, sectors - 1}) {
      if (!same) break;
      std::string library(kSectorSize, '\0');
      std::string file(kSectorSize, '\0');
      bin.clear();
      bin.seekg(static_cast<std::streamoff>(n * framing.frame_size + framing.data_offset));
      bin.read(file.data(), kSectorSize);
      same = bin.gcount() == kSectorSize &&
             ReadSectors(static_cast<uint32_t>(n), 1, library.data()) && library == file;
    }
    if (same) return framing;
  }
  return std::nullopt;
}

bool CdLibraryDisc::ReadSectors(uint32_t first, uint32_t count, char* buffer) {
  if (count == 0) return true;
  if (handles_->iso) {
    const uint32_t step = handles_->one_sector_a_read ? 1 : count;
    for (uint32_t done = 0; done < count; done += step) {
      const long read = iso9660_iso_seek_read(handles_->iso, buffer + size_t{done} * kSectorSize,
                                              static_cast<lsn_t>(first + done), step);
      if (read != static_cast<long>(step) * kSectorSize) return false;
    }
    return true;
  }
  return cdio_read_data_sectors(handles_->cdio, buffer, static_cast<lsn_t>(first), kSectorSize,
                                count) == DRIVER_OP_SUCCESS;
}

}  // namespace zambbs::host
