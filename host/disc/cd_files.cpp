// SPDX-License-Identifier: GPL-3.0-or-later
// A file on a disc, read through a window of whole sectors so that reading
// record by record costs one read of the disc per window.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "host/disc/cd_drive.h"

namespace zambbs::host {

namespace {

// The file shares ownership of its disc, so the disc lives as long as any file opened on it. Read
// and ReadAt share one window, but only Read moves position_.
class CdInputFile final : public InputFile {
 public:
  static constexpr uint32_t kWindowSectors = 128;
  static constexpr size_t kWindowSize = size_t{kWindowSectors} * CdDisc::kSectorSize;

  CdInputFile(std::shared_ptr<CdDisc> disc, const CdEntry& entry, std::string dos_path)
      : disc_(std::move(disc)),
        first_sector_(entry.first_sector),
        size_(entry.size),
        dos_path_(std::move(dos_path)) {}

  uint64_t Size() const override { return size_; }

  // Reads on from position_, which moves by the bytes got; a fault returns before that, so the
  // position stays where it was.
  Result<size_t> Read(char* buffer, size_t size) override {
    ASSIGN_OR_RETURN(size_t got, ReadAt(position_, buffer, size));
    position_ += got;
    return got;
  }

  // Nothing is read at or past the end, and a read across it is cut short: in a file of 5000
  // bytes, 200 asked for at 4900 give 100. A fault on the way is returned without a count of the
  // bytes already copied.
  Result<size_t> ReadAt(uint64_t offset, char* buffer, size_t size) override {
    if (offset >= size_) return size_t{0};
    size = static_cast<size_t>(std::min<uint64_t>(size, size_ - offset));
    size_t done = 0;
    while (done < size) {
      const uint64_t at = offset + done;
      // A window of length 0 holds no offset, so it is filled again here.
      if (!window_ || at < window_offset_ || at >= window_offset_ + window_length_) {
        TRY(FillWindow(at));
      }
      const size_t from = static_cast<size_t>(at - window_offset_);
      const size_t n = std::min(size - done, window_length_ - from);
      std::memcpy(buffer + done, window_.get() + from, n);
      done += n;
    }
    return done;
  }

 private:
  // The window of sectors that holds the byte at offset (within the file).
  Status FillWindow(uint64_t offset) {
    if (!window_) window_ = std::make_unique<char[]>(kWindowSize);
    // Emptied before the read, so that after a fault no later ReadAt takes the buffer's contents
    // for file data.
    window_length_ = 0;
    const uint64_t sector = offset / CdDisc::kSectorSize;
    const uint64_t file_sectors = (size_ + CdDisc::kSectorSize - 1) / CdDisc::kSectorSize;
    // ReadAt asks only for offsets below size_, so at least one sector is left. With 2048-byte
    // sectors, a file of 300000 bytes has 147; offset 262144 is in sector 128, which leaves 19 to
    // read.
    const uint32_t count =
        static_cast<uint32_t>(std::min<uint64_t>(kWindowSectors, file_sectors - sector));
    // A file that would run past the last sector a disc can have is a
    // damaged directory entry.
    if (first_sector_ + sector + count > kMaxSectors) return disc_->DeviceFault(dos_path_);
    TRY(disc_->ReadSectors(static_cast<uint32_t>(first_sector_ + sector), count, window_.get(),
                           dos_path_));
    window_offset_ = sector * CdDisc::kSectorSize;
    // What follows the file's end in its last sector stays out of the window: those 19 sectors
    // hold 38912 bytes, of which 37856 count.
    window_length_ = static_cast<size_t>(
        std::min<uint64_t>(uint64_t{count} * CdDisc::kSectorSize, size_ - window_offset_));
    return Status::Ok();
  }

  // Sector numbers are signed 32-bit values in the libraries.
  static constexpr uint64_t kMaxSectors = 0x7fffffff;

  std::shared_ptr<CdDisc> disc_;
  // 64 bits wide, so that the sum checked against kMaxSectors cannot wrap.
  uint64_t first_sector_ = 0;
  uint64_t size_ = 0;
  std::string dos_path_;
  uint64_t position_ = 0;
  std::unique_ptr<char[]> window_;
  uint64_t window_offset_ = 0;
  size_t window_length_ = 0;
};

}  // namespace

// The entry is not checked for being a folder here; OpenRead does that first.
std::unique_ptr<InputFile> CdDisc::OpenFile(const CdEntry& entry, std::string dos_path) {
  return std::make_unique<CdInputFile>(shared_from_this(), entry, std::move(dos_path));
}

Result<std::unique_ptr<InputFile>> CdDisc::OpenRead(const std::vector<std::string>& components,
                                                    std::string_view dos_path,
                                                    WhenMissing missing) {
  ASSIGN_OR_RETURN(std::optional<CdEntry> entry, Find(components, dos_path));
  if (!entry) {
    return Fault{
        missing == WhenMissing::kNotFound ? FaultKind::kFileNotFound : FaultKind::kPermissionDenied,
        std::string(dos_path)};
  }
  if (entry->is_folder) return Fault{FaultKind::kPathFileAccessError, std::string(dos_path)};
  return OpenFile(*entry, std::string(dos_path));
}

// A missing file and an existing one get the same fault.
Fault CdDisc::RefuseWrite(const std::vector<std::string>& components, std::string_view dos_path) {
  Result<std::optional<CdEntry>> entry = Find(components, dos_path);
  if (!entry.ok()) return entry.fault();
  if (entry.value() && entry.value()->is_folder) {
    return Fault{FaultKind::kPathFileAccessError, std::string(dos_path)};
  }
  return Fault{FaultKind::kPermissionDenied, std::string(dos_path)};
}

// A fault from Find counts as no and is dropped, hence the empty DOS path.
bool CdDisc::IsPlainFile(const std::vector<std::string>& components) {
  Result<std::optional<CdEntry>> entry = Find(components, "");
  return entry.ok() && entry.value() && !entry.value()->is_folder;
}

}  // namespace zambbs::host
