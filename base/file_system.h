// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam to the file system. Every path here is a DOS-style path as the
// system builds it ("D:\BBSVEND\Business.CAT", "ZAMBBS.DAT"); the host maps it
// onto its own folders. Faults carry the system's message and the DOS path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zambbs {

// A name inside a folder setting: the setting, "\", then the name, joined as
// they stand; no trailing backslash is looked for or removed.
inline std::string PathInFolder(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += '\\';
  path += name;
  return path;
}

// What a host keeps of a file it opened itself; opaque above the host.
struct HostInput;

// A file opened for reading: sequential reads from the start, or reads at an
// offset for fixed-length records.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Length of the file in bytes when it was opened.
  virtual uint64_t Size() const = 0;
  // Up to size bytes from the current position; 0 at the end of the file.
  virtual Result<size_t> Read(char* buffer, size_t size) = 0;
  // Up to size bytes from offset; fewer at the end of the file.
  virtual Result<size_t> ReadAt(uint64_t offset, char* buffer, size_t size) = 0;
  // The host's own view of the file, for the host's output files to copy
  // it by the host's means; nothing from a file the host did not open.
  virtual HostInput* host_input() { return nullptr; }
};

// Writes of at least this many bytes go out as they are, without a copy into
// the host's buffer: the size in which the channels hand their bytes down.
inline constexpr size_t kWritePiece = 256 * 1024;

// A file opened for writing. Writes are buffered by the host; a fault of an
// earlier buffered write shows at the latest at Close.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual Status Write(std::string_view bytes) = 0;
  // The line and its CR LF.
  Status WriteLine(std::string_view line) {
    if (!line.empty()) TRY(Write(line));
    return Write("\r\n");
  }
  // Appends the rest of src, from its current position up to the length it
  // had when it was opened, to this file. The host may let the kernel copy
  // it. Copying the file this one replaces into it is an access error.
  virtual Status CopyFrom(InputFile& src) = 0;
  // Writes out what is buffered and closes the file. A file dropped without
  // Close is closed too, and its faults are lost.
  virtual Status Close() = 0;
};

enum class WriteMode {
  kTruncate,       // create, or empty an existing file
  kAppend,         // create, or write after the existing content
  kReplace,        // write a new file beside the old one and rename it over at
                   // Close; the old file stays whole if anything fails before that
                   // (a fault, a signal, a crash); it reaches the disk with the
                   // next FlushAll
  kReplaceSynced,  // as kReplace, with the new file on the disk before the
                   // rename, for a file written once on its own
};

inline bool Replaces(WriteMode mode) {
  return mode == WriteMode::kReplace || mode == WriteMode::kReplaceSynced;
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A text or data file for reading; "File not found" when it is missing,
  // "Path not found" when a folder on the way is missing.
  virtual Result<std::unique_ptr<InputFile>> OpenRead(std::string_view path) = 0;
  // A record file for reading. A missing file in an existing folder is created
  // empty; that fails on a read-only folder or medium.
  virtual Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view path) = 0;
  // The record file at path is read by the run, now or later: from now on
  // a file opened for writing that is this file, under any name or link,
  // is an access error. A record file opened by OpenRecords is one too.
  virtual void KeepRecords(std::string_view path) { static_cast<void>(path); }
  // A file for writing. A missing folder is never created ("Path not found");
  // an existing file without write permission fails ("Permission denied");
  // anything but a regular file under the name, or a symlink that points
  // nowhere, is an access error. A replaced symlink keeps its link: the file
  // it names is replaced.
  virtual Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode mode) = 0;
  // Whether a plain file (regular, not a directory) of this name exists.
  virtual bool IsPlainFile(std::string_view path) = 0;
  // A layout file shipped with the program, named by its bare file name,
  // matched without regard to ASCII case. "File not found" when there is
  // none, as on a host that ships none.
  virtual Result<std::unique_ptr<InputFile>> OpenShippedLayout(std::string_view name) {
    return Fault{FaultKind::kFileNotFound, std::string(name)};
  }
  // Has the operating system write every file written so far to the disk.
  virtual Status FlushAll() = 0;
};

}  // namespace zambbs
