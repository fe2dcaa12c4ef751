// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/catalog.h"

#include <bit>
#include <cstring>
#include <new>

#include "console/text_rules.h"

namespace zambbs {

namespace {

// A fault of the file system normally names its path already; one that does
// not gets the catalogue's, so that the fatal report can say which file.
Fault WithPath(Fault fault, const std::string& path) {
  if (fault.path.empty()) fault.path = path;
  return fault;
}

}  // namespace

double CatalogRecord::FileSize() const {
  // Read little-endian on any host: as it stands where the host is
  // little-endian, else assembled byte by byte.
  uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes.data() + record_layout::kSize.offset, sizeof bits);
  } else {
    for (size_t i = record_layout::kSize.size; i-- > 0;) {
      bits = (bits << 8) | static_cast<unsigned char>(bytes[record_layout::kSize.offset + i]);
    }
  }
  return std::bit_cast<double>(bits);
}

namespace {
constexpr std::string_view kCatalogFolder = "BBSVEND";
constexpr std::string_view kCatalogExt = ".CAT";
}  // namespace

std::array<std::string_view, 5> CatalogNameParts(const SettingsRecord& settings,
                                                 const Category& category) {
  return {settings.CdDrive, "\\", kCatalogFolder, "\\", category.DirCode};
}

std::string CatalogPath(const SettingsRecord& settings, const Category& category) {
  const std::array<std::string_view, 5> parts = CatalogNameParts(settings, category);
  size_t size = kCatalogExt.size();
  for (std::string_view part : parts) size += part.size();
  std::string path;
  path.reserve(size);
  for (std::string_view part : parts) path += part;
  path += kCatalogExt;
  return path;
}

Result<int16_t> RecordCountForLength(uint64_t length) {
  return RoundToInt16(static_cast<double>(length) / static_cast<double>(CatalogRecord::kSize));
}

Result<CatalogFile> CatalogFile::Open(FileSystem& files, std::string path) {
  Result<std::unique_ptr<InputFile>> opened = files.OpenRecords(path);
  if (!opened.ok()) return WithPath(opened.fault(), path);
  return CatalogFile(std::move(opened).value(), std::move(path));
}

Result<int16_t> CatalogFile::RecordCount() const {
  Result<int16_t> count = RecordCountForLength(file_->Size());
  if (!count.ok()) return WithPath(count.fault(), path_);
  return count;
}

Result<const CatalogRecord*> CatalogFile::View(int n) {
  const uint64_t offset = static_cast<uint64_t>(n - 1) * CatalogRecord::kSize;
  const auto inside = [&] {
    return offset >= window_offset_ &&
           offset + CatalogRecord::kSize <= window_offset_ + window_length_;
  };
  if (!inside()) {
    // A read of a whole window goes straight to the file, as the host's
    // window fills itself: from the record on that it no longer holds.
    if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kWindowSize);
    window_length_ = 0;
    Result<size_t> got = file_->ReadAt(offset, window_.get(), kWindowSize);
    if (!got.ok()) return WithPath(got.fault(), path_);
    window_offset_ = offset;
    window_length_ = got.value();
  }
  if (inside()) {
    // The window's bytes are storage in which a record may live.
    return std::launder(
        reinterpret_cast<const CatalogRecord*>(window_.get() + (offset - window_offset_)));
  }
  // The file ends inside the record (or gave fewer bytes than asked): what
  // the window holds of it, then the rest; a short read is only final when
  // the file gives nothing more.
  const size_t held = static_cast<size_t>(window_offset_ + window_length_ - offset);
  std::memcpy(partial_.bytes.data(), window_.get() + (offset - window_offset_), held);
  size_t filled = held;
  while (filled < CatalogRecord::kSize) {
    Result<size_t> got = file_->ReadAt(offset + filled, partial_.bytes.data() + filled,
                                       CatalogRecord::kSize - filled);
    if (!got.ok()) return WithPath(got.fault(), path_);
    if (got.value() == 0) break;
    filled += got.value();
  }
  std::memset(partial_.bytes.data() + filled, 0, CatalogRecord::kSize - filled);
  return &partial_;
}

bool IsListed(const CatalogRecord& record, const SettingsRecord& settings) {
  return !IsOn(settings.NewOnly) || record.NewFlag() == 'Y';
}

}  // namespace zambbs
