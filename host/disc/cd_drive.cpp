// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cd_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "base/ascii_names.h"
#include "host/disc/cd_helper.h"
#include "host/disc/cue_sheet.h"
#include "host/disc/iso9660_records.h"
#include "host/files/dos_path.h"
#include "host/signals/eintr.h"

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

// The first entry that matches name: exactly first, then without regard to
// ASCII case.
const CdEntry* MatchEntry(const std::vector<CdEntry>& entries, std::string_view name) {
  // Names are compared in their DOS form, so "README.TXT" finds an entry stored as "README.TXT;1".
  const auto found = MatchName(entries.begin(), entries.end(), name, [](const CdEntry& entry) {
    return DosNameOfDiscName(entry.disc_name);
  });
  return found == entries.end() ? nullptr : &*found;
}

// How many volume descriptors are looked at for a Joliet one, and the
// largest folder read (some 300,000 entries).
constexpr uint32_t kMaxDescriptors = 32;
// The size comes from the disc itself, so this bounds what Folder allocates for a damaged entry.
constexpr uint64_t kMaxFolderSize = uint64_t{32} << 20;
// Sector numbers are signed 32-bit values in the libraries.
constexpr uint64_t kMaxSectors = 0x7fffffff;

}  // namespace

std::string_view DosNameOfDiscName(std::string_view disc_name) {
  std::string_view name = disc_name;
  size_t semicolon = name.rfind(';');
  // "SETUP.EXE;1" loses its version, but "A;B" keeps its tail because that is not all digits. The
  // final dot is dropped afterwards, so "README.;1" gives "README".
  if (semicolon != std::string_view::npos && semicolon > 0) {
    std::string_view version = name.substr(semicolon + 1);
    bool all_digits = !version.empty();
    for (char c : version) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) name = name.substr(0, semicolon);
  }
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  return name;
}

bool IsDiscFile(const fs::path& path) {
  struct stat info {};
  // Anything that exists and is no folder passes; Load then refuses what is neither a regular file
  // nor a block device, with kNotADisc.
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

CdDisc::CdDisc(fs::path host_path) : host_path_(std::move(host_path)) {}

CdDisc::~CdDisc() = default;

// Reads exactly size bytes or fails. pread may return fewer than asked, so the loop moves buffer
// and offset on until none are left.
bool CdDisc::ReadDirect(uint64_t offset, char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t got = RetryOnEintr(
        [&] { return pread(direct_fd_.get(), buffer, size, static_cast<off_t>(offset)); });
    // Short of a whole sector: the image is cut short.
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

std::shared_ptr<CdDisc> CdDisc::Open(const fs::path& host_path) {
  std::error_code error;
  fs::path named = fs::canonical(host_path, error);
  if (error) named = host_path;
  std::shared_ptr<CdDisc> disc(new CdDisc(std::move(named)));
  // The result can be dropped because a failed Load leaves its reason in fault_. The caller gets a
  // disc object either way, and Readable reports the fault.
  static_cast<void>(disc->Load());
  return disc;
}

Result<std::shared_ptr<CdDisc>> CdDisc::Open(const fs::path& host_path, std::string_view dos_path) {
  std::shared_ptr<CdDisc> disc = Open(host_path);
  TRY(disc->Readable(dos_path));
  return disc;
}

void CdDisc::Fail(const fs::path& file, FaultDetail detail) {
  // The first fault stays, so a later and vaguer one cannot hide the cause. Once it is set, Find
  // and ReadSectors refuse through Readable.
  if (fault_) return;
  fault_ = DeviceFaultOn("", file);
  fault_->detail = detail;
}

Status CdDisc::Readable(std::string_view dos_path) const {
  if (!fault_) return Status::Ok();
  // A copy, because the stored fault has no DOS path and each caller gets its own filled in.
  Fault fault = *fault_;
  fault.path = std::string(dos_path);
  return fault;
}

bool CdDisc::ReadVolume() {
  using iso9660::Descriptor;
  std::string sector(kSectorSize, '\0');
  std::optional<CdEntry> primary;
  std::optional<CdEntry> joliet;
  for (uint32_t n = 0; n < kMaxDescriptors; ++n) {
    if (!ReadSectors(iso9660::kFirstDescriptorSector + n, 1, sector.data(), "").ok()) {
      // Without the first descriptor there is no volume. A later one that cannot be read only ends
      // the search, and the fault ReadSectors recorded must be cleared, or every later read would
      // be refused.
      if (n == 0) return false;
      fault_.reset();
      break;
    }
    const Descriptor kind = iso9660::KindOfDescriptor(sector);
    if (n == 0 && kind != Descriptor::kPrimary) break;
    if (kind == Descriptor::kPrimary && !primary) primary = iso9660::RootOfDescriptor(sector);
    if (kind == Descriptor::kJoliet && !joliet) joliet = iso9660::RootOfDescriptor(sector);
    if (kind == Descriptor::kTerminator || kind == Descriptor::kNone) break;
  }
  if (!primary) {
    Fail(host_path_, FaultDetail::kNotADisc);
    return false;
  }
  joliet_ = joliet.has_value();
  // The Joliet tree is preferred when there is one, though a primary descriptor is still required.
  // joliet_ has to agree with the chosen root, since Folder decodes names by it.
  root_ = joliet ? *joliet : *primary;
  return true;
}

Fault CdDisc::DeviceFault(std::string_view dos_path) {
  // Recorded before Readable is asked, so that there is a fault to return; if an earlier one
  // exists, that is what the caller gets.
  Fail(host_path_, FaultDetail::kNone);
  return Readable(dos_path).fault();
}

Fault DeviceFaultOn(std::string_view dos_path, const fs::path& host_path) {
  return Fault{FaultKind::kDeviceIoError, std::string(dos_path), host_path.native()};
}

Result<const std::vector<CdEntry>*> CdDisc::Folder(const std::string& disc_path,
                                                   const CdEntry& folder,
                                                   std::string_view dos_path) {
  auto known = folders_.find(disc_path);
  if (known != folders_.end()) return &known->second;
  // The folder was found in its parent (or is the root), so a folder that
  // cannot be read is a damaged disc.
  const uint64_t sectors = (folder.size + kSectorSize - 1) / kSectorSize;
  // sectors is rounded up and has 64 bits, so the sum is compared before anything is narrowed to
  // 32.
  if (folder.size > kMaxFolderSize || folder.first_sector + sectors > kMaxSectors) {
    return DeviceFault(dos_path);
  }
  // Room for whole sectors, as ReadSectors fills nothing smaller; a folder of 2049 bytes takes two
  // sectors of 2048.
  std::string bytes(sectors * kSectorSize, '\0');
  TRY(ReadSectors(folder.first_sector, static_cast<uint32_t>(sectors), bytes.data(), dos_path));
  std::optional<std::vector<CdEntry>> entries =
      iso9660::ParseFolder(bytes, joliet_ ? iso9660::Names::kJoliet : iso9660::Names::kIso9660);
  if (!entries) return DeviceFault(dos_path);
  return &folders_.emplace(disc_path, std::move(*entries)).first->second;
}

Result<std::optional<CdEntry>> CdDisc::Find(const std::vector<std::string>& components,
                                            std::string_view dos_path) {
  TRY(Readable(dos_path));
  CdEntry folder = root_;
  std::string disc_path;
  for (size_t i = 0; i < components.size(); ++i) {
    ASSIGN_OR_RETURN(const std::vector<CdEntry>* entries, Folder(disc_path, folder, dos_path));
    const CdEntry* entry = MatchEntry(*entries, components[i]);
    const bool last = i + 1 == components.size();
    if (last) {
      if (!entry) return std::optional<CdEntry>();
      return std::optional<CdEntry>(*entry);
    }
    if (!entry || !entry->is_folder) return Fault{FaultKind::kPathNotFound, std::string(dos_path)};
    // Here the path is only the key into folders_; where the folder lies comes from its entry.
    disc_path += "/" + entry->disc_name;
    folder = *entry;
  }
  return std::optional<CdEntry>(folder);
}

Status CdDisc::ReadSectors(uint32_t first, uint32_t count, char* buffer,
                           std::string_view dos_path) {
  // This also protects helper_ below, which is null when the helper did not start; Load has set
  // fault_ in that case.
  TRY(Readable(dos_path));
  // With no framing around the data, the sectors go straight into buffer without a copy.
  if (direct_fd_.valid() && frame_size_ == kSectorSize && data_offset_ == 0) {
    if (!ReadDirect(uint64_t{first} * kSectorSize, buffer, size_t{count} * kSectorSize)) {
      return DeviceFault(dos_path);
    }
    return Status::Ok();
  }
  if (direct_fd_.valid()) {
    // Whole frames, a window of them at a time, each sector's data taken
    // out of its frame.
    if (!frames_) frames_ = std::make_unique<char[]>(size_t{kFramesPerRead} * frame_size_);
    for (uint32_t done = 0; done < count; done += kFramesPerRead) {
      const uint32_t step = std::min(count - done, kFramesPerRead);
      const uint64_t start = uint64_t{first + done} * frame_size_;
      // The last frame is read only to the end of its data. With frames of 2352 bytes and data at
      // 16, two sectors take 2352 + 16 + 2048 = 4416 bytes.
      if (!ReadDirect(start, frames_.get(),
                      size_t{step - 1} * frame_size_ + data_offset_ + kSectorSize)) {
        return DeviceFault(dos_path);
      }
      for (uint32_t i = 0; i < step; ++i) {
        std::memcpy(buffer + size_t{done + i} * kSectorSize,
                    frames_.get() + size_t{i} * frame_size_ + data_offset_, kSectorSize);
      }
    }
    return Status::Ok();
  }
  // Without a direct file the helper reads, at most kMaxSectorsPerRead at a time; the last step is
  // whatever remains.
  for (uint32_t done = 0; done < count; done += CdHelper::kMaxSectorsPerRead) {
    const uint32_t step = std::min(count - done, CdHelper::kMaxSectorsPerRead);
    if (!helper_->ReadSectors(first + done, step, buffer + size_t{done} * kSectorSize)) {
      return DeviceFault(dos_path);
    }
  }
  return Status::Ok();
}

}  // namespace zambbs::host
