// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cd_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/disc/cd_helper.h"
#include "host/files/dos_path.h"

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

// The first entry that matches name: exactly first, then without regard to
// ASCII case.
const CdEntry* MatchEntry(const std::vector<CdEntry>& entries, std::string_view name) {
  const auto found = MatchName(entries.begin(), entries.end(), name, [](const CdEntry& entry) {
    return DosNameOfDiscName(entry.disc_name);
  });
  return found == entries.end() ? nullptr : &*found;
}

}  // namespace

std::string_view DosNameOfDiscName(std::string_view disc_name) {
  std::string_view name = disc_name;
  size_t semicolon = name.rfind(';');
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
  return stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
}

CdDisc::CdDisc(fs::path host_path, std::unique_ptr<CdHelper> helper, UniqueFd image,
               const struct stat& image_info)
    : host_path_(std::move(host_path)), helper_(std::move(helper)) {
  const auto& framing = helper_->framing();
  if (!framing) return;
  // The sectors lie in the image itself (a plain image), which is open
  // already, or in the data file of a cue sheet, opened here as every file
  // is: never waiting, and only when it is the regular file the helper
  // found. Else they are read through the helper.
  if (helper_->framing_device() == image_info.st_dev &&
      helper_->framing_inode() == image_info.st_ino) {
    direct_fd_ = std::move(image);
  } else {
    UniqueFd data(open(framing->file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!data.valid() || fstat(data.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_dev != helper_->framing_device() || info.st_ino != helper_->framing_inode()) {
      return;
    }
    direct_fd_ = std::move(data);
  }
  frame_size_ = framing->frame_size;
  data_offset_ = framing->data_offset;
}

CdDisc::~CdDisc() = default;

bool CdDisc::ReadDirect(uint64_t offset, char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t got = pread(direct_fd_.get(), buffer, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Short of a whole sector: the image is cut short.
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

Result<std::shared_ptr<CdDisc>> CdDisc::Open(const fs::path& host_path, std::string_view dos_path) {
  std::error_code error;
  fs::path named = fs::canonical(host_path, error);
  if (error) named = host_path;
  // Opened once, without waiting (a FIFO or a device in the image's place
  // cannot hold the program in open(2)) and checked: only a regular file or
  // a block device is a disc. The helper reads this open file.
  UniqueFd image(open(named.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!image.valid() || fstat(image.get(), &info) != 0 ||
      !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))) {
    return DeviceFaultOn(dos_path, named);
  }
  std::unique_ptr<CdHelper> helper = CdHelper::Start(named, image.get());
  if (!helper) return DeviceFaultOn(dos_path, named);
  return std::shared_ptr<CdDisc>(
      new CdDisc(std::move(named), std::move(helper), std::move(image), info));
}

Fault CdDisc::DeviceFault(std::string_view dos_path) const {
  return DeviceFaultOn(dos_path, host_path_);
}

Fault DeviceFaultOn(std::string_view dos_path, const fs::path& host_path) {
  return Fault{FaultKind::kDeviceIoError, std::string(dos_path), host_path.native()};
}

Result<const std::vector<CdEntry>*> CdDisc::Folder(const std::string& disc_path,
                                                   std::string_view dos_path) {
  auto known = folders_.find(disc_path);
  if (known != folders_.end()) return &known->second;

  std::optional<std::vector<CdEntry>> entries =
      helper_->ListFolder(disc_path.empty() ? "/" : disc_path);
  // The folder was found in its parent, so a folder that cannot be read
  // is a damaged disc.
  if (!entries) return DeviceFault(dos_path);
  return &folders_.emplace(disc_path, std::move(*entries)).first->second;
}

Result<std::optional<CdEntry>> CdDisc::Find(const std::vector<std::string>& components,
                                            std::string_view dos_path) {
  CdEntry folder;
  folder.is_folder = true;
  std::string disc_path;
  for (size_t i = 0; i < components.size(); ++i) {
    ASSIGN_OR_RETURN(const std::vector<CdEntry>* entries, Folder(disc_path, dos_path));
    const CdEntry* entry = MatchEntry(*entries, components[i]);
    const bool last = i + 1 == components.size();
    if (last) {
      if (!entry) return std::optional<CdEntry>();
      return std::optional<CdEntry>(*entry);
    }
    if (!entry || !entry->is_folder) return Fault{FaultKind::kPathNotFound, std::string(dos_path)};
    disc_path += "/" + entry->disc_name;
    folder = *entry;
  }
  return std::optional<CdEntry>(folder);
}

Status CdDisc::ReadSectors(uint32_t first, uint32_t count, char* buffer,
                           std::string_view dos_path) {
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
  for (uint32_t done = 0; done < count; done += CdHelper::kMaxSectorsPerRead) {
    const uint32_t step = std::min(count - done, CdHelper::kMaxSectorsPerRead);
    if (!helper_->ReadSectors(first + done, step, buffer + size_t{done} * kSectorSize)) {
      return DeviceFault(dos_path);
    }
  }
  return Status::Ok();
}

}  // namespace zambbs::host
