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
#include "listing/settings_record.h"

namespace zambbs {

struct CatalogRecord {
  static constexpr size_t kSize = 550;
  std::array<char, kSize> bytes{};

  std::string_view FileName() const { return {bytes.data() + 0, 8}; }
  std::string_view FileDate() const { return {bytes.data() + 8, 8}; }
  double FileSize() const;  // little-endian IEEE double at offset 16
  std::string_view Submitter() const { return {bytes.data() + 24, 30}; }
  std::string_view Title() const { return {bytes.data() + 54, 50}; }
  std::string_view ShortDesc() const { return {bytes.data() + 104, 46}; }
  std::string_view LongDesc() const { return {bytes.data() + 150, 399}; }
  char NewFlag() const { return bytes[549]; }
};

struct EntryTexts {
  std::string NameText;
  std::string SizeText;
  std::string DateText;
  std::string TitleText;
  std::string ShortText;
  std::string LongText;
  bool IsNew = false;
};

// CdDrive + "\BBSVEND", the folder of the catalogues, CdDrive exactly as stored.
std::string CatalogFolder(const SettingsRecord& settings);

// CdDrive + "\BBSVEND\" + DirCode + ".CAT", CdDrive exactly as stored.
std::string CatalogPath(const SettingsRecord& settings, const Category& category);

class CatalogFile {
 public:
  // Opens the catalogue for reading by record (a missing file in an existing
  // folder is created empty). The records are counted only when asked, so
  // that a writer shows its status line and creates its output before a
  // catalogue too long to count ends the run.
  static Result<CatalogFile> Open(FileSystem& files, const std::string& path);

  // The file's length in records: "Overflow" past 32767.
  Result<int16_t> RecordCount() const;
  // Record n (1 to RecordCount); bytes beyond the end of the file are zeros.
  Status Read(int n, CatalogRecord& record);
  // Record n as Read gives it, where the catalogue holds it: in a window of
  // the file read by the catalogue itself, so that going through the file
  // copies no record. Valid until the next call. The file is asked for the
  // same bytes in the same reads as the host's own read window would ask
  // for them.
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
  // A record the file holds only in part, its rest read as Read reads it.
  CatalogRecord partial_;
};

// The file length divided by 550, rounded half to even, as a 16-bit count.
Result<int16_t> RecordCountForLength(uint64_t length);

// False when NewOnly is 1 and NewFlag is not "Y".
bool IsListed(const CatalogRecord& record, const SettingsRecord& settings);

// Fills the six texts (and IsNew) from the record; the buffers are reused.
void ConvertRecord(const CatalogRecord& record, const SettingsRecord& settings, EntryTexts& texts);

}  // namespace zambbs
