// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Open host files behind the InputFile and OutputFile seams. Both own their
// descriptor and close it when they go; the output file reports a failed
// close at Close.

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/result.h"
#include "host/files/folder_listing_cache.h"
#include "host/files/unique_fd.h"

namespace zambbs::host {

// Which file a name led to, to tell whether two open files are one.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace zambbs::host

namespace zambbs {

// An input file as the host's output files see it, to copy from it in the
// kernel.
struct HostInput {
  // The descriptor, shared with the file system where it holds the file
  // for the whole run (a record file read in more than one pass).
  std::shared_ptr<host::UniqueFd> file;
  int fd() const { return file->get(); }
  std::string dos_path;
  // Where the next sequential read starts.
  uint64_t position = 0;
  // The file opened, when it was asked of the system as it was opened.
  std::optional<host::FileIdentity> identity;
};

}  // namespace zambbs

namespace zambbs::host {

// The DOS path an open file names itself by in its faults. A message shows
// at most the first 200 bytes of a path (console/outside_text.h), and the
// line after it walks no more than the host could open (PATH_MAX), so of a
// path of megabytes the file keeps only its first 4 KiB instead of another
// copy of the whole.
inline std::string PathForFaults(std::string_view dos_path) {
  constexpr size_t kKept = 4096;
  return std::string(dos_path.substr(0, kKept));
}

class PosixInputFile final : public InputFile {
 public:
  // Reads this close to each other are served from one window of the file,
  // so record-by-record reading costs one system call per window.
  static constexpr size_t kWindowSize = 256 * 1024;
  // The least window, for a file that was empty or small when it was opened.
  static constexpr size_t kMinimumWindow = 4096;

  PosixInputFile(UniqueFd fd, uint64_t size, std::string dos_path,
                 std::optional<FileIdentity> identity = std::nullopt);
  // The same on a descriptor that others share; every read says where it
  // reads, so that none disturbs another.
  PosixInputFile(std::shared_ptr<UniqueFd> fd, uint64_t size, std::string dos_path,
                 std::optional<FileIdentity> identity);

  uint64_t Size() const override { return size_; }
  Result<size_t> Read(char* buffer, size_t size) override;
  Result<size_t> ReadAt(uint64_t offset, char* buffer, size_t size) override;
  HostInput* host_input() override { return &input_; }

 private:
  // pread until size bytes or the end of the file.
  Result<size_t> ReadFromFile(uint64_t offset, char* buffer, size_t size);

  HostInput input_;
  uint64_t size_ = 0;
  std::unique_ptr<char[]> window_;
  uint64_t window_offset_ = 0;
  size_t window_length_ = 0;
};

// What a replacing writer needs at Close: the temp file it writes and the
// file it renames it over.
struct ReplaceTarget {
  // The folder of both, held open: the temp file is made, renamed and
  // removed relative to it, so a folder swapped under its name in the
  // meantime can neither get the file nor keep the temp file. The names
  // are file names in it.
  std::shared_ptr<UniqueFd> folder;
  std::string folder_path;
  std::string temp;
  std::string target;
  // Without a folder held the names are whole paths.
  int folder_fd() const { return folder ? folder->get() : AT_FDCWD; }
  // The temp file's slot in the registry the signal handlers clean up.
  int temp_slot = -1;
  // Whether the new file is made durable (fsync) before the rename.
  bool synced = false;
  // The file it replaces, when there was one.
  std::optional<FileIdentity> replaced;
  // Told of the target once the rename has put it in place.
  std::shared_ptr<FolderListingCache> listings;
};

class PosixOutputFile final : public OutputFile {
 public:
  // Writes gather here and go out in one write(2) per full buffer; a write
  // at least this large goes out directly.
  static constexpr size_t kBufferSize = kWritePiece;

  // identity is the file the writer's name stands for (the one it replaces,
  // for a replacing writer): copying that file, or the file being written
  // (a replacing writer's temp file), into this one is refused.
  PosixOutputFile(UniqueFd fd, std::string dos_path, std::optional<FileIdentity> identity,
                  std::optional<ReplaceTarget> replace);
  // A file dropped without Close is closed; a replacing writer then removes
  // its temp file and leaves the old file as it was.
  ~PosixOutputFile() override;
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  Status Write(std::string_view bytes) override;
  Status CopyFrom(InputFile& src) override;
  Status Close() override;

 private:
  Status Flush();
  // write(2) until every byte is out, across short writes and EINTR.
  Status WriteOut(const char* data, size_t size);
  // Remembers the first fault; every later call reports it.
  Fault Fail(int error_number);
  // Lets the kernel copy the rest of src, up to size (its length when it was
  // opened); false when it cannot for this pair
  // of files, so that the caller copies through the buffer.
  Result<bool> CopyInKernel(HostInput& src, uint64_t size);
  // Copies through the buffer until the end of src, or until limit bytes.
  Status CopyThroughBuffer(InputFile& src, uint64_t limit);
  // Removes the temp file of a replacing writer that will not be renamed.
  void DropTemp();
  // Counts the bytes that just went out, and once a buffer's worth has
  // gathered since the last start, starts their write-back without
  // waiting for it.
  void StartWriteBack(size_t written);

  UniqueFd fd_;
  std::string dos_path_;
  std::optional<FileIdentity> identity_;
  // The file written, asked of the system at the first CopyFrom.
  std::optional<FileIdentity> written_;
  std::optional<ReplaceTarget> replace_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  // The bytes that went out since the write-back was last started.
  uint64_t not_handed_ = 0;
  std::optional<Fault> fault_;
  bool closed_ = false;
};

}  // namespace zambbs::host
