// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogue files of the disc: headerless files of 550-byte records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/result.h"
#include "listing/category_table.h"
#include "listing/record_layout.h"
#include "listing/settings_record.h"

namespace zambbs {

struct CatalogRecord {
  static constexpr size_t kSize = record_layout::kRecordSize;
  std::array<char, kSize> bytes{};

  std::string_view FileName() const { return Field(record_layout::kName); }
  std::string_view FileDate() const { return Field(record_layout::kDate); }
  double FileSize() const;  // the little-endian IEEE double of record_layout::kSize
  std::string_view Submitter() const { return Field(record_layout::kSubmitter); }
  std::string_view Title() const { return Field(record_layout::kTitle); }
  std::string_view ShortDesc() const { return Field(record_layout::kShortDesc); }
  std::string_view LongDesc() const { return Field(record_layout::kLongDesc); }
  char NewFlag() const { return bytes[record_layout::kNewFlag.offset]; }

 private:
  std::string_view Field(record_layout::Field field) const {
    return record_layout::Bytes(bytes.data(), field);
  }
};

// CdDrive + "\BBSVEND\" + DirCode + ".CAT", CdDrive exactly as stored.
std::string CatalogPath(const SettingsRecord& settings, const Category& category);
// The same without ".CAT", in the parts it is made of, each where it
// stands: a path is made once, in the room it ends in, or written by parts.
std::array<std::string_view, 5> CatalogNameParts(const SettingsRecord& settings,
                                                 const Category& category);

class CatalogFile {
 public:
  // Opens the catalogue for reading by record (a missing file in an existing
  // folder is created empty). The records are counted only when asked, so
  // that a writer shows its status line and creates its output before a
  // catalogue too long to count ends the run.
  static Result<CatalogFile> Open(FileSystem& files, std::string path);
  // The path it was opened by.
  const std::string& path() const { return path_; }

  // The file's length in records: "Overflow" past 32767.
  Result<int16_t> RecordCount() const;
  // Record n (1 to RecordCount), where the catalogue holds it: in a window
  // of the file read by the catalogue itself, so that going through the
  // file copies no record; bytes beyond the end of the file are zeros.
  // Valid until the next call. The file is asked for the same bytes in the
  // same reads as the host's own read window would ask for them.
  Result<const CatalogRecord*> View(int n);

  // The size of the window.
  static constexpr size_t kWindowSize = 256 * 1024;

 private:
  CatalogFile(std::unique_ptr<InputFile> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}
  std::unique_ptr<InputFile> file_;
  std::string path_;
  std::unique_ptr<char[]> window_;
  uint64_t window_offset_ = 0;
  size_t window_length_ = 0;
  // A record the file holds only in part, its rest read record by record.
  CatalogRecord partial_;
};

// The file length divided by 550, rounded half to even, as a 16-bit count.
Result<int16_t> RecordCountForLength(uint64_t length);

// False when NewOnly is 1 and NewFlag is not "Y".
bool IsListed(const CatalogRecord& record, const SettingsRecord& settings);

}  // namespace zambbs
