// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS paths on a POSIX file system. The run folder is the root of the
// current drive: a path without a drive starts there, with or without a
// leading separator, and ".." never climbs above the root of its drive.
// Drive "X:" is the host path given for it, else the folder or symlink named
// X (either case) in the folder "drives" of the run folder; "\" and "/" both
// separate. Each component is matched without regard to ASCII case, an
// exact match first. A drive whose root is a regular file is a CD image, one
// whose root is a block device a CD drive: both are read through libcdio and
// never written. Only regular files are opened, never blocking.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "host/disc/cd_drive.h"
#include "host/files/folder_listing_cache.h"
#include "host/files/posix_files.h"

namespace zambbs::host {

// Drives given their own host path, by upper-case letter.
using DriveOverrides = std::map<char, std::filesystem::path>;

class PosixFileSystem final : public FileSystem {
 public:
  // current_dir stands for the program's current directory; shipped_layouts
  // is the folder of the layout files shipped with the program (none when
  // empty).
  explicit PosixFileSystem(std::filesystem::path current_dir, DriveOverrides drives = {},
                           std::filesystem::path shipped_layouts = {});

  Result<std::unique_ptr<InputFile>> OpenRead(std::string_view path) override;
  Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view path) override;
  void KeepRecords(std::string_view path) override;
  Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode mode) override;
  bool IsPlainFile(std::string_view path) override;
  Status FlushAll() override;
  Result<std::unique_ptr<InputFile>> OpenShippedLayout(std::string_view name) override;

  // A file by its folder, held open for the run, and its name there.
  struct InFolder;

  // The host path a DOS path names: existing components matched by case,
  // the rest kept as built. A fault when a folder on the way is missing.
  Result<std::filesystem::path> Resolve(std::string_view path) const;

  // For a fault on the DOS path: the line that says what it is on the host,
  // and, when the fault is that something on the way was not found
  // (not_found), which place does not exist and what would make it, such as
  //   drive D: is drives/D in /home/x/bbslists, which does not exist: make
  //   it a folder, a link to the disc or image, or give --drive D=PATH
  // (one line). A folder on the way that is out_dir is named as the output
  // folder. Empty for a path on a disc (its faults name the image) or one
  // that is no DOS path.
  std::string DescribeOnHost(std::string_view path, std::string_view out_dir, bool not_found) const;

 private:
  // The host path that stands for the root of drive letter (either case): the
  // one given for it, else drives/X. Nothing when there is neither.
  std::optional<std::filesystem::path> DriveRoot(char letter) const;

  // A DOS path on a drive that is a disc: the disc, opened on first use and
  // kept for the run, and the path's components on it. No disc when the
  // path is on a folder drive or in the run folder.
  struct DiscPath {
    std::shared_ptr<CdDisc> disc;
    std::vector<std::string> components;
  };
  Result<DiscPath> OnDisc(std::string_view path);

  // A file system that holds files written since the last FlushAll, known
  // by one folder on it.
  struct PendingFlush {
    uint64_t device = 0;
    std::filesystem::path folder;
    std::string dos_path;
  };
  // Remembers the file system of the folder a file was written in.
  void NoteWritten(const std::filesystem::path& folder, std::string_view dos_path);

  InFolder Place(const std::filesystem::path& host_path);

  // The record files the run reads (KeepRecords, OpenRecords), which no
  // writer may replace.
  std::vector<FileIdentity> kept_records_;
  bool IsKeptRecords(dev_t device, ino_t inode) const;
  // Keeps the regular file that info describes among them.
  void KeepRecordFile(const struct stat& info);

  // Every folder a file was opened, made, renamed or removed in, opened
  // once (O_PATH) when it is first used and held for the run.
  std::map<std::filesystem::path, std::shared_ptr<UniqueFd>> folders_;

  std::filesystem::path current_dir_;
  DriveOverrides drives_;
  std::filesystem::path shipped_layouts_;
  std::vector<PendingFlush> pending_flush_;
  // The discs opened so far, by the host path of their drive's root.
  std::map<std::filesystem::path, std::shared_ptr<CdDisc>> discs_;
  // The folders looked into, listed once for the run; shared with the
  // replacing writers, which add what they rename into place.
  std::shared_ptr<FolderListingCache> listings_ = std::make_shared<FolderListingCache>();
};

}  // namespace zambbs::host
