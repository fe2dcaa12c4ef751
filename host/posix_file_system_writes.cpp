// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a file for writing: the checks on what is under its name, then
// either a write in place (truncate, append) or a new file beside the old one
// that replaces it at Close.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "host/files/errno_faults.h"
#include "host/files/system_calls.h"
#include "host/files/temp_beside.h"
#include "host/posix_file_system.h"

namespace zambbs::host {

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

Fault AccessError(std::string_view dos_path) {
  return Fault{FaultKind::kPathFileAccessError, std::string(dos_path)};
}

}  // namespace

// What is under a name before it is written.
struct PosixFileSystem::Existing {
  bool exists = false;
  bool is_link = false;
  // Of the file itself, a link followed.
  struct stat info {};
};

Result<PosixFileSystem::Existing> PosixFileSystem::CheckWritable(const FileInFolder& named,
                                                                 std::string_view path) const {
  Existing existing;
  struct stat link {};
  if (!named.Stat(link, AT_SYMLINK_NOFOLLOW)) {
    if (errno != ENOENT) return FaultFromErrno(errno, path);
    return existing;
  }
  existing.is_link = S_ISLNK(link.st_mode);
  if (!existing.is_link) {
    existing.info = link;
  } else if (!named.Stat(existing.info)) {
    // A symlink that points nowhere is never followed to create its target.
    if (errno == ENOENT) return AccessError(path);
    return FaultFromErrno(errno, path);
  }
  existing.exists = true;
  if (!S_ISREG(existing.info.st_mode)) return AccessError(path);
  // An input of the run is never written over, whatever name leads to it.
  if (IsKeptInput(existing.info)) return AccessError(path);
  // Checked before anything is opened, so that a refused file is not
  // emptied on the way.
  if ((existing.info.st_mode & kAnyWriteBit) == 0) {
    return Fault{FaultKind::kPermissionDenied, std::string(path)};
  }
  return existing;
}

std::optional<FileInFolder> PosixFileSystem::LinkTarget(const FileInFolder& named) {
  const std::string whole =
      named.held ? JoinHostPath(named.folder_path, named.name) : std::string(named.name);
  std::unique_ptr<char, decltype(&free)> resolved(realpath(whole.c_str(), nullptr), &free);
  if (!resolved) return std::nullopt;
  const std::string target(resolved.get());
  const size_t slash = target.rfind('/');
  FolderPlace place{slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1), true, ""};
  return Hold(place);
}

void PosixFileSystem::SweepLeftovers(const FileInFolder& place) {
  if (!place.held || place.held->swept) return;
  place.held->swept = true;
  // The run folder is locked for this run, so a temp file of this program's
  // own pattern in a folder it writes to is an earlier run's that was
  // killed before it could remove it.
  for (const std::string& name : listings_->NamesWhere(place.folder_path, IsTempName)) {
    if (RemoveLeftoverTemp(place.folder, name)) listings_->Removed(place.folder_path, name);
  }
}

Result<std::unique_ptr<OutputFile>> PosixFileSystem::OpenWrite(std::string_view path,
                                                               WriteMode mode) {
  ASSIGN_OR_RETURN(Where where, Locate(path));
  if (where.disc) return where.disc->RefuseWrite(where.disc_components, path);
  const FileInFolder named = Hold(where.place);
  ASSIGN_OR_RETURN(Existing existing, CheckWritable(named, path));
  FileInFolder target = named;
  if (Replaces(mode) && existing.is_link) {
    // The file the link names is replaced; the link stays.
    if (std::optional<FileInFolder> linked = LinkTarget(named)) target = std::move(*linked);
  }
  if ((!existing.exists || Replaces(mode)) && target.FolderIsReadOnly()) {
    return Fault{FaultKind::kPermissionDenied, std::string(path)};
  }
  const NamedPlace name = NamedPlace::Of(named);
  if (existing.exists && WrittenUnderAnotherName(target, existing.info, name)) {
    return AccessError(path);
  }
  SweepLeftovers(target);
  const std::string& folder = where.place.dos_folder;
  if (Replaces(mode)) return OpenReplacing(target, existing, mode, path, folder, name);
  return OpenInPlace(target, existing, mode, path, folder, name);
}

void PosixFileSystem::NoteWrittenFile(const FileInFolder& target, const struct stat* info,
                                      const NamedPlace& name) {
  WrittenFile file{std::nullopt, NamedPlace::Of(target), name};
  if (info != nullptr) {
    file.identity = FileIdentity{info->st_dev, info->st_ino};
  } else {
    // The file the replaced one was, known by its identity, goes with the
    // rename: its inode may come back as any new file's.
    std::erase_if(written_, [&](const WrittenFile& written) {
      return written.identity && written.place == file.place;
    });
  }
  for (WrittenFile& written : written_) {
    const bool same = file.identity ? written.identity == file.identity
                                    : !written.identity && written.place == file.place;
    if (same) {
      written.name = name;
      return;
    }
  }
  written_.push_back(std::move(file));
}

bool PosixFileSystem::WrittenUnderAnotherName(const FileInFolder& target, const struct stat& info,
                                              const NamedPlace& name) const {
  const FileIdentity identity{info.st_dev, info.st_ino};
  const NamedPlace place = NamedPlace::Of(target);
  for (const WrittenFile& written : written_) {
    const bool same =
        written.identity ? *written.identity == identity : target.held && written.place == place;
    if (same) return written.name != name;
  }
  return false;
}

Result<std::unique_ptr<OutputFile>> PosixFileSystem::OpenInPlace(
    const FileInFolder& target, const Existing& existing, WriteMode mode, std::string_view path,
    std::string_view dos_folder, const NamedPlace& name) {
  // A name that was not there is created without following a symlink that
  // may have appeared in its place since. An existing file is emptied only
  // once it is known to be what was checked: a regular file, no input.
  const int new_name = existing.exists ? 0 : O_NOFOLLOW;
  UniqueFd fd =
      target.Open(O_WRONLY | O_CREAT | new_name | (mode == WriteMode::kAppend ? O_APPEND : 0));
  if (!fd.valid()) return FaultFromErrno(errno, path);
  struct stat opened {};
  if (Sys().Fstat(fd.get(), &opened) != 0) return FaultFromErrno(errno, path);
  if (!S_ISREG(opened.st_mode) || IsKeptInput(opened)) return AccessError(path);
  if (mode == WriteMode::kTruncate && opened.st_size != 0 && Sys().Ftruncate(fd.get(), 0) != 0) {
    return FaultFromErrno(errno, path);
  }
  if (!existing.exists) listings_->Added(target.folder_path, target.name);
  NoteWritten(target, dos_folder);
  NoteWrittenFile(target, &opened, name);
  return std::unique_ptr<OutputFile>(
      std::make_unique<PosixOutputFile>(std::move(fd), PathForFaults(path),
                                        FileIdentity{opened.st_dev, opened.st_ino}, std::nullopt));
}

Result<std::unique_ptr<OutputFile>> PosixFileSystem::OpenReplacing(
    const FileInFolder& target, const Existing& existing, WriteMode mode, std::string_view path,
    std::string_view dos_folder, const NamedPlace& name) {
  ReplaceTarget replace{target.HeldFd(),
                        target.folder_path,
                        std::string(),
                        target.name,
                        -1,
                        mode == WriteMode::kReplaceSynced,
                        std::nullopt,
                        listings_};
  // The new file is made with the permissions of the one it replaces, which
  // the umask (or a default ACL of the folder) may narrow; they are set
  // again only where that may have happened.
  const mode_t old_mode = existing.exists ? existing.info.st_mode & 07777 : 0666;
  UniqueFd fd = CreateTempBeside(target.folder, target.name, replace.temp, replace.temp_slot,
                                 old_mode & 0777);
  if (!fd.valid()) return FaultFromErrno(errno, path);
  if (target.held) NoteWrittenFile(target, nullptr, name);
  if (existing.exists) {
    // The new file keeps the owner (where the host allows it) of the one it
    // replaces; only root may give a file away, the new one is the user's
    // then. A new file is the effective user's, of the effective group or
    // of its folder's (set-group-ID folders, grpid mounts): when all of
    // these are the old file's, there is nothing to give.
    static const uid_t user = geteuid();
    static const gid_t group = getegid();
    const struct stat& old = existing.info;
    if (old.st_uid != user || old.st_gid != group || !target.held || target.held->group != group) {
      static_cast<void>(Sys().Fchown(fd.get(), old.st_uid, old.st_gid));
    }
    const bool made_so = (old_mode & ~mode_t{0777}) == 0 &&
                         (old_mode & ~ProcessUmask()) == old_mode && target.held &&
                         target.held->NewFilesTakeTheUmask();
    if (!made_so) {
      static_cast<void>(Sys().Fchmod(fd.get(), old_mode));
    }
    replace.replaced = FileIdentity{old.st_dev, old.st_ino};
  }
  NoteWritten(target, dos_folder);
  const std::optional<FileIdentity> identity = replace.replaced;
  return std::unique_ptr<OutputFile>(std::make_unique<PosixOutputFile>(
      std::move(fd), PathForFaults(path), identity, std::move(replace)));
}

}  // namespace zambbs::host
