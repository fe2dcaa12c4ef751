// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS paths on a POSIX file system. The run folder is the root of the
// current drive: a path without a drive starts there, with or without a
// leading separator. Drive "X:" is the host path given for it, else the
// folder or symlink named X (either case) in the folder "drives" of the run
// folder; "\" and "/" both separate. A path is walked as DOS walks it (see
// host/files/dos_path.h), once per call: each component is matched without
// regard to ASCII case, an exact match first, and ".." never climbs above
// the root of its drive. A drive whose root is a regular file is a CD image,
// one whose root is a block device a CD drive: both are read through
// libcdio and never written. Only regular files are opened, never blocking,
// each relative to its folder, which is held open for the run.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "host/disc/cd_drive.h"
#include "host/files/dos_path.h"
#include "host/files/folder_listing_cache.h"
#include "host/files/held_folder.h"
#include "host/files/posix_files.h"

namespace zambbs::host {

// Drives given their own host path, by upper-case letter.
using DriveOverrides = std::map<char, std::filesystem::path>;

// What a DOS path is on the host, for the line after a fault on it: the
// facts, which host/place_description.h puts into words.
struct PlaceOnHost {
  enum class Kind {
    kNothing,        // nothing to say: a path on a disc, or no DOS path
    kDriveMissing,   // drive has no root: host is the path given for it
                     // (drive_given), else the run folder, whose drives/X
                     // does not exist
    kMissing,        // place (a DOS place) is host, which does not exist
    kOutDirMissing,  // the same of the output folder; place is as set
    kNoFolder,       // place is host, which is no folder
    kIs,             // the whole path (place, as given) is host
  };
  Kind kind = Kind::kNothing;
  char drive = 0;
  bool drive_given = false;
  std::string place;
  std::string host;
  // Of a drive missing: its root is a symlink that leads nowhere (to
  // nothing, or round in a loop).
  bool drive_link_broken = false;
};

// A file by its folder's identity and its name there.
struct NamedPlace {
  FileIdentity folder;
  std::string entry;
  bool operator==(const NamedPlace&) const = default;

  static NamedPlace Of(const FileInFolder& file) {
    return NamedPlace{
        file.held ? FileIdentity{file.held->device, file.held->inode} : FileIdentity{}, file.name};
  }
};

class PosixFileSystem final : public FileSystem {
 public:
  // current_dir stands for the program's current directory; shipped_layouts
  // is the folder of the layout files shipped with the program (none when
  // empty).
  explicit PosixFileSystem(std::filesystem::path current_dir, DriveOverrides drives = {},
                           std::filesystem::path shipped_layouts = {});
  // The same, with the shipped layouts' folder looked for only when a
  // layout is first asked for: most runs never ask.
  using FindFolder = std::function<std::filesystem::path()>;
  PosixFileSystem(std::filesystem::path current_dir, DriveOverrides drives,
                  FindFolder find_shipped_layouts);
  ~PosixFileSystem() override;

  Result<std::unique_ptr<InputFile>> OpenRead(std::string_view path) override;
  Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view path) override;
  void KeepRecords(std::string_view path) override;
  Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode mode) override;
  bool IsPlainFile(std::string_view path) override;
  Status FlushAll() override;
  Result<std::unique_ptr<InputFile>> OpenShippedLayout(std::string_view name) override;

  // The inputs of the run: record files (KeepRecords, OpenRecords), the
  // image of a disc drive, and what the disc code adds. No file opened for
  // writing may be one of them, under any name or link. Keeps the regular
  // file that info describes; anything else needs no keeping.
  void KeepInput(const struct stat& info);

  // The host path a DOS path names on a folder drive: existing components
  // matched by case, the rest kept as built. A fault when a folder on the
  // way is missing, or the path is on a disc.
  Result<std::filesystem::path> Resolve(std::string_view path) const;
  // The host path of the existing folder a DOS path names, as the run has
  // seen it (a folder it listed or wrote in is not asked again); nothing
  // when it is no folder.
  std::optional<std::filesystem::path> FolderOnHost(std::string_view path) const;

  // For a fault on the DOS path: what it is on the host and, when the fault
  // is that something on the way was not found (not_found), which place does
  // not exist. A folder on the way that is out_dir is told as the output
  // folder.
  PlaceOnHost DescribePlace(std::string_view path, std::string_view out_dir, bool not_found) const;

 private:
  // Where a DOS path leads: a disc and the components on it, or a place
  // in a folder.
  struct Where {
    std::shared_ptr<CdDisc> disc;
    std::vector<std::string> disc_components;
    FolderPlace place;
  };
  // The one resolution of a path that every operation starts with.
  Result<Where> Locate(std::string_view path);
  // The host path of the root the path starts at: the run folder, or its
  // drive's root. "Path not found" for a drive that has none.
  Result<std::string> RootOf(const DosPath& parsed, std::string_view path) const;
  Result<Where> OnDisc(const std::string& root, const DosPath& parsed, std::string_view path);

  // The host path that stands for the root of drive letter (upper case, as
  // ParseDosPath gives it): the one given for it, else drives/X, matched
  // as every name is. Nothing when there is neither.
  std::optional<std::string> DriveRoot(char letter) const;

  // The place with its folder held (opened once for the run).
  FileInFolder Hold(const FolderPlace& place);
  // A file opened for reading, checked to be a regular file.
  Result<std::unique_ptr<InputFile>> Opened(UniqueFd fd, std::string_view path);

  // The checks of OpenWrite before anything is opened, and its two ways.
  struct Existing;
  Result<Existing> CheckWritable(const FileInFolder& named, std::string_view path) const;
  // dos_folder is the DOS place of the file's folder.
  // name is the place the file is asked for, for NoteWrittenFile.
  Result<std::unique_ptr<OutputFile>> OpenInPlace(const FileInFolder& target,
                                                  const Existing& existing, WriteMode mode,
                                                  std::string_view path,
                                                  std::string_view dos_folder,
                                                  const NamedPlace& name);
  Result<std::unique_ptr<OutputFile>> OpenReplacing(const FileInFolder& target,
                                                    const Existing& existing, WriteMode mode,
                                                    std::string_view path,
                                                    std::string_view dos_folder,
                                                    const NamedPlace& name);
  // The file at target is written under the host path name: a file opened
  // in place (info, its fstat), or a replacing writer's new file, which is
  // the file at target once it is renamed there.
  void NoteWrittenFile(const FileInFolder& target, const struct stat* info, const NamedPlace& name);
  // Whether the file the write to name reaches (target, the file a link
  // there leads to; info, what stands there) was written by this run under
  // another name: two names of the run (a list linked to another list, the
  // settings linked to a list) never lead to one file, so that no file of
  // the run is lost under another.
  bool WrittenUnderAnotherName(const FileInFolder& target, const struct stat& info,
                               const NamedPlace& name) const;
  // The file a symlink leads to, in its own held folder.
  std::optional<FileInFolder> LinkTarget(const FileInFolder& named);
  // Before the first write in a folder: the temp files an earlier, killed
  // run left there are removed.
  void SweepLeftovers(const FileInFolder& place);

  bool IsKeptInput(const struct stat& info) const;
  // Remembers the file system of the folder a file was written in, and the
  // folder's DOS place for a fault of its flush.
  void NoteWritten(const FileInFolder& place, std::string_view dos_folder);

  // A record file opened for the run: every pass reads it through the one
  // descriptor, whatever its name leads to since. Its length is the one it
  // had when it was kept for the first pass, and is asked again for each
  // later one, which may find it grown.
  struct HeldRecords {
    std::shared_ptr<UniqueFd> fd;
    uint64_t size = 0;
    FileIdentity identity;
    bool read_since = false;
  };
  // Holds the record file opened as fd, kept as an input; a fault for path
  // when it is no regular file.
  Result<HeldRecords*> HoldRecords(UniqueFd fd, std::string key, std::string_view path);

  // The run's inputs, by device and inode.
  std::vector<FileIdentity> kept_inputs_;
  // The files the run wrote, with the name each was written under (the
  // folder it was asked for in and the name there, before any link): a
  // file written in place by its identity, a replaced one by its place (its
  // folder's identity and its name there), which a later write reaches by
  // the same walk and needs no call to learn.
  struct WrittenFile {
    std::optional<FileIdentity> identity;
    NamedPlace place;
    NamedPlace name;
  };
  std::vector<WrittenFile> written_;
  // The record files held, by host path.
  std::map<std::string, HeldRecords> held_records_;
  // A file system that holds files written since the last FlushAll, known
  // by one folder on it, and that folder's DOS place.
  struct PendingFlush {
    std::shared_ptr<HeldFolder> folder;
    std::string dos_path;
  };
  std::vector<PendingFlush> pending_flush_;

  std::string current_dir_;
  DriveOverrides drives_;
  FindFolder find_shipped_layouts_;
  std::optional<std::filesystem::path> shipped_layouts_;
  // The discs opened so far, by the host path of their drive's root.
  std::map<std::string, std::shared_ptr<CdDisc>> discs_;
  // The folders looked into, each opened and listed once for the run and
  // held: every file is opened, made, renamed or removed in its held
  // folder. Shared with the replacing writers, which add what they rename
  // into place.
  std::shared_ptr<FolderListingCache> listings_ = std::make_shared<FolderListingCache>();
};

}  // namespace zambbs::host
