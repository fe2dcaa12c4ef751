// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole file system in memory for tests and the fuzz targets: folders and
// files keyed by their DOS path without regard to ASCII case, with optional
// read-only files and a capacity after which writes fail with "Disk full".
// It behaves like the host's file system where the system can tell the
// difference: a missing folder is "Path not found", a missing file
// "File not found", and a record file is created empty when missing.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/result.h"

namespace zambbs::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // The folder and every folder above it ("C:\TEMP" adds "C:" too).
  void AddFolder(std::string_view path);
  // Sets a file's content, adding its folders.
  void SetFile(std::string_view path, std::string bytes);
  // The file's content, or nullptr when there is no such file.
  const std::string* File(std::string_view path) const;
  void SetReadOnly(std::string_view path);
  // Total bytes all files may hold; writes past it fail with "Disk full".
  void SetCapacity(size_t bytes) { capacity_ = bytes; }

  Result<std::unique_ptr<InputFile>> OpenRead(std::string_view path) override;
  Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view path) override;
  Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode mode) override;
  bool IsPlainFile(std::string_view path) override;
  Status FlushAll() override { return Status::Ok(); }

  // Grows a file by bytes, or faults with "Disk full" and leaves it as it was.
  Status Append(const std::string& key, std::string_view bytes);
  // Puts a whole content in place of a file's, within the capacity.
  Status Replace(const std::string& key, std::string bytes);

  // The canonical key of a DOS path: upper case, one backslash between
  // components, none at the end.
  static std::string Key(std::string_view path);

 private:
  bool FolderExists(const std::string& key) const;
  static std::string ParentOf(const std::string& key);

  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::set<std::string> read_only_;
  size_t capacity_ = std::numeric_limits<size_t>::max();
  size_t used_ = 0;
};

}  // namespace zambbs::testing
