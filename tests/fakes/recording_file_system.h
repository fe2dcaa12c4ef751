// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file system in front of another that records what is asked of it: the
// paths opened for reading and for writing, and a copy of every byte handed
// to each output file (what a writer wrote before a fault, buffered or not).
// It can also make chosen files look vanished.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace zambbs::testing {

class RecordingFileSystem final : public FileSystem {
 public:
  explicit RecordingFileSystem(FileSystem& inner) : inner_(inner) {}

  Result<std::unique_ptr<InputFile>> OpenRead(std::string_view path) override;
  Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view path) override;
  Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode mode) override;
  bool IsPlainFile(std::string_view path) override;
  Status FlushAll() override;
  void KeepRecords(std::string_view path) override { inner_.KeepRecords(path); }

  // The paths of OpenRead and OpenRecords, and of OpenWrite, in order.
  std::vector<std::string> reads;
  std::vector<std::string> writes;
  // By path, the bytes written through Write since the file was last opened
  // for writing (a kernel copy by CopyFrom is not seen).
  std::map<std::string, std::string> written;
  // Paths whose OpenRead fails with "File not found", as if the file had
  // gone after the plain-file test.
  std::set<std::string> vanished;

 private:
  FileSystem& inner_;
};

}  // namespace zambbs::testing
