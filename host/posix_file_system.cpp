// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/posix_file_system.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "host/files/errno_faults.h"
#include "host/files/system_calls.h"
#include "host/files/temp_beside.h"
#include "host/files/unique_fd.h"
#include "host/signals/eintr.h"

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

constexpr int kOpenFlags = FileInFolder::kOpenFlags;

Fault AccessError(std::string_view dos_path) {
  return Fault{FaultKind::kPathFileAccessError, std::string(dos_path)};
}

// Only regular files are read or written: a folder, a FIFO, a device or a
// socket under a file's name is refused as DOS refuses a directory.
Status CheckRegular(const UniqueFd& fd, struct stat& info, std::string_view dos_path) {
  if (Sys().Fstat(fd.get(), &info) != 0) return FaultFromErrno(errno, dos_path);
  if (!S_ISREG(info.st_mode)) return AccessError(dos_path);
  return Status::Ok();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return Sys().Fstatat(AT_FDCWD, path.c_str(), &info, 0) == 0;
}

}  // namespace

PosixFileSystem::PosixFileSystem(fs::path current_dir, DriveOverrides drives,
                                 fs::path shipped_layouts)
    : PosixFileSystem(std::move(current_dir), std::move(drives),
                      [folder = std::move(shipped_layouts)] { return folder; }) {}

PosixFileSystem::PosixFileSystem(fs::path current_dir, DriveOverrides drives,
                                 FindFolder find_shipped_layouts)
    : drives_(std::move(drives)), find_shipped_layouts_(std::move(find_shipped_layouts)) {
  std::error_code error;
  fs::path absolute = fs::absolute(current_dir, error);
  fs::path normal = (error ? current_dir : absolute).lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  current_dir_ = normal.native();
}

PosixFileSystem::~PosixFileSystem() = default;

std::optional<std::string> PosixFileSystem::DriveRoot(char letter) const {
  auto given = drives_.find(letter);
  if (given != drives_.end()) return given->second.native();
  std::optional<std::string> drives = listings_->Find(current_dir_, "drives");
  if (!drives) return std::nullopt;
  const std::string folder = JoinHostPath(current_dir_, *drives);
  if (!listings_->IsFolder(folder)) return std::nullopt;
  std::optional<std::string> root = listings_->Find(folder, std::string(1, letter));
  if (!root) return std::nullopt;
  return JoinHostPath(folder, *root);
}

Result<PosixFileSystem::Where> PosixFileSystem::Locate(std::string_view path) {
  ASSIGN_OR_RETURN(DosPath parsed, ParseDosPath(path));
  ASSIGN_OR_RETURN(std::string root, RootOf(parsed, path));
  // A disc opened once is read through what was opened, whatever its name
  // leads to since; a folder is no disc image, and the listings know the
  // folders already.
  if (parsed.base == PathBase::kDrive &&
      (discs_.count(root) != 0 || (!listings_->IsFolder(root) && IsDiscFile(root)))) {
    return OnDisc(root, parsed, path);
  }
  if (!listings_->IsFolder(root)) return Fault{FaultKind::kPathNotFound, std::string(path)};
  ASSIGN_OR_RETURN(FolderPlace place, WalkComponents(*listings_, std::move(root), parsed, path));
  return Where{nullptr, {}, std::move(place)};
}

Result<std::string> PosixFileSystem::RootOf(const DosPath& parsed, std::string_view path) const {
  if (parsed.base == PathBase::kRunFolder) return current_dir_;
  std::optional<std::string> drive = DriveRoot(parsed.drive);
  if (!drive) return Fault{FaultKind::kPathNotFound, std::string(path)};
  return std::move(*drive);
}

Result<PosixFileSystem::Where> PosixFileSystem::OnDisc(const std::string& root,
                                                       const DosPath& parsed,
                                                       std::string_view path) {
  // Opened once: a disc that cannot be read keeps its fault for the run.
  // The files it reads (the image, the files its cue sheet names) are
  // inputs that no list may replace.
  std::shared_ptr<CdDisc>& disc = discs_[root];
  if (!disc) {
    disc = CdDisc::Open(root);
    for (const struct stat& input : disc->host_files()) KeepInput(input);
  }
  TRY(disc->Readable(path));
  Where where{disc, {}, {}};
  for (DosComponents it(parsed); !it.AtEnd(); it.Next()) {
    const std::string_view component = it.Current();
    if (component != "..") {
      where.disc_components.emplace_back(component);
      continue;
    }
    if (where.disc_components.empty()) continue;
    // As on a folder drive, the name before ".." must be a folder.
    ASSIGN_OR_RETURN(std::optional<CdEntry> entry, disc->Find(where.disc_components, path));
    if (!entry || !entry->is_folder) return Fault{FaultKind::kPathNotFound, std::string(path)};
    where.disc_components.pop_back();
  }
  return where;
}

Result<fs::path> PosixFileSystem::Resolve(std::string_view path) const {
  ASSIGN_OR_RETURN(DosPath parsed, ParseDosPath(path));
  ASSIGN_OR_RETURN(std::string root, RootOf(parsed, path));
  if (!listings_->IsFolder(root)) return Fault{FaultKind::kPathNotFound, std::string(path)};
  ASSIGN_OR_RETURN(FolderPlace place, WalkComponents(*listings_, std::move(root), parsed, path));
  if (place.name == ".") return fs::path(place.folder);
  return fs::path(JoinHostPath(place.folder, place.name));
}

std::optional<fs::path> PosixFileSystem::FolderOnHost(std::string_view path) const {
  Result<fs::path> resolved = Resolve(path);
  if (!resolved.ok() || !listings_->IsFolder(resolved.value().native())) return std::nullopt;
  return std::move(resolved).value();
}

PlaceOnHost PosixFileSystem::DescribePlace(std::string_view path, std::string_view out_dir,
                                           bool not_found) const {
  PlaceOnHost facts;
  // A path refused for a control byte is told as it would have been.
  const DosPath dos = SplitDosPath(path);
  std::string folder = current_dir_;
  if (dos.base == PathBase::kDrive) {
    std::optional<std::string> root = DriveRoot(dos.drive);
    if (!root || !Exists(*root)) {
      facts.kind = PlaceOnHost::Kind::kDriveMissing;
      facts.drive = dos.drive;
      facts.drive_given = drives_.count(dos.drive) != 0;
      facts.host = facts.drive_given ? drives_.at(dos.drive).native() : current_dir_;
      struct stat link {};
      facts.drive_link_broken =
          root && Sys().Fstatat(AT_FDCWD, root->c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(link.st_mode);
      return facts;
    }
    if (!listings_->IsFolder(*root)) return facts;
    folder = std::move(*root);
  }
  const DosPath out = SplitDosPath(out_dir);
  std::vector<size_t> entered;
  size_t count = 0;
  for (DosComponents it(dos); !it.AtEnd(); it.Next()) {
    const std::string_view component = it.Current();
    ++count;
    if (component == "..") {
      if (!entered.empty()) folder.resize(entered.back());
      if (!entered.empty()) entered.pop_back();
      continue;
    }
    const bool last = it.IsLast();
    std::optional<std::string> entry = listings_->Find(folder, component);
    const std::string host = JoinHostPath(folder, entry ? std::string_view(*entry) : component);
    if (not_found && entry && !last && !listings_->IsFolder(host)) {
      return PlaceOnHost{PlaceOnHost::Kind::kNoFolder, 0, false, DosPlaceText(dos, count), host};
    }
    if (entry || !not_found) {
      entered.push_back(folder.size());
      folder = host;
      continue;
    }
    const std::string place = DosPlaceText(dos, count);
    if (!last && EqualsIgnoringAsciiCase(place, DosPlaceText(out, CountComponents(out)))) {
      return PlaceOnHost{PlaceOnHost::Kind::kOutDirMissing, 0, false, std::string(out_dir), host};
    }
    return PlaceOnHost{PlaceOnHost::Kind::kMissing, 0, false, place, host};
  }
  return PlaceOnHost{PlaceOnHost::Kind::kIs, 0, false, std::string(path), folder};
}

FileInFolder PosixFileSystem::Hold(const FolderPlace& place) {
  FileInFolder in{nullptr, AT_FDCWD, place.folder, place.name};
  std::shared_ptr<HeldFolder> held = listings_->Held(place.folder);
  if (!held) {
    in.name = JoinHostPath(place.folder, place.name);
    return in;
  }
  in.held = held;
  in.folder = held->fd.get();
  return in;
}

void PosixFileSystem::KeepInput(const struct stat& info) {
  if (S_ISREG(info.st_mode) && !IsKeptInput(info)) {
    kept_inputs_.push_back(FileIdentity{info.st_dev, info.st_ino});
  }
}

bool PosixFileSystem::IsKeptInput(const struct stat& info) const {
  for (const FileIdentity& kept : kept_inputs_) {
    if (kept == FileIdentity{info.st_dev, info.st_ino}) return true;
  }
  return false;
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::Opened(UniqueFd fd, std::string_view path) {
  if (!fd.valid()) return FaultFromErrno(errno, path);
  struct stat info {};
  TRY(CheckRegular(fd, info, path));
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(
      std::move(fd), static_cast<uint64_t>(info.st_size), PathForFaults(path),
      FileIdentity{info.st_dev, info.st_ino}));
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::OpenRead(std::string_view path) {
  ASSIGN_OR_RETURN(Where where, Locate(path));
  if (where.disc) {
    return where.disc->OpenRead(where.disc_components, path, CdDisc::WhenMissing::kNotFound);
  }
  const FileInFolder named = Hold(where.place);
  UniqueFd fd = named.Open(O_RDONLY);
  if (!fd.valid()) return FaultFromErrno(errno, path);
  struct stat info {};
  TRY(CheckRegular(fd, info, path));
  // A text file the run reads (its settings, a layout it imports) is the
  // file of that name for the run, as one it wrote is: no file of the run
  // replaces it under another name, such as a list linked to the settings.
  NoteWrittenFile(named, &info, NamedPlace::Of(named));
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(
      std::move(fd), static_cast<uint64_t>(info.st_size), PathForFaults(path),
      FileIdentity{info.st_dev, info.st_ino}));
}

void PosixFileSystem::KeepRecords(std::string_view path) {
  // A disc is never written; a file that does not exist yet is made by
  // OpenRecords, which keeps it then. One that cannot be opened now gives
  // its fault when OpenRecords opens it.
  Result<Where> where = Locate(path);
  if (!where.ok() || where.value().disc || !where.value().place.exists) return;
  const FolderPlace& place = where.value().place;
  std::string key = JoinHostPath(place.folder, place.name);
  if (held_records_.count(key) != 0) return;
  UniqueFd fd = Hold(place).Open(O_RDONLY);
  if (fd.valid()) static_cast<void>(HoldRecords(std::move(fd), std::move(key), path));
}

Result<PosixFileSystem::HeldRecords*> PosixFileSystem::HoldRecords(UniqueFd fd, std::string key,
                                                                   std::string_view path) {
  struct stat info {};
  TRY(CheckRegular(fd, info, path));
  KeepInput(info);
  HeldRecords& held = held_records_[std::move(key)];
  held = HeldRecords{std::make_shared<UniqueFd>(std::move(fd)), static_cast<uint64_t>(info.st_size),
                     FileIdentity{info.st_dev, info.st_ino}};
  return &held;
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::OpenRecords(std::string_view path) {
  ASSIGN_OR_RETURN(Where where, Locate(path));
  if (where.disc) {
    return where.disc->OpenRead(where.disc_components, path, CdDisc::WhenMissing::kCannotCreate);
  }
  std::string key = JoinHostPath(where.place.folder, where.place.name);
  auto held = held_records_.find(key);
  if (held == held_records_.end()) {
    // Opened in the held folder of the catalogues, as every file is: a
    // folder swapped for a link since it was first used gets neither the
    // read nor the file made.
    const FileInFolder at = Hold(where.place);
    UniqueFd fd = at.Open(O_RDONLY);
    if (!fd.valid() && errno == ENOENT) {
      // The record file does not exist yet: it is made empty, which a
      // read-only folder or medium refuses. O_EXCL makes it here and
      // nowhere else: a symlink that points nowhere is not followed to
      // create its target (it fails with EEXIST, an access error).
      if (at.FolderIsReadOnly()) return Fault{FaultKind::kPermissionDenied, std::string(path)};
      SweepLeftovers(at);
      fd = at.Open(O_RDONLY | O_CREAT | O_EXCL);
      if (fd.valid()) {
        NoteWritten(at, where.place.dos_folder);
        listings_->Added(at.folder_path, at.name);
      }
    }
    if (!fd.valid()) return FaultFromErrno(errno, path);
    ASSIGN_OR_RETURN(HeldRecords * opened, HoldRecords(std::move(fd), std::move(key), path));
    opened->read_since = true;
    return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(
        opened->fd, opened->size, PathForFaults(path), opened->identity));
  }
  HeldRecords& records = held->second;
  if (records.read_since) {
    struct stat info {};
    if (Sys().Fstat(records.fd->get(), &info) != 0) return FaultFromErrno(errno, path);
    records.size = static_cast<uint64_t>(info.st_size);
  }
  records.read_since = true;
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(
      records.fd, records.size, PathForFaults(path), records.identity));
}

bool PosixFileSystem::IsPlainFile(std::string_view path) {
  Result<Where> where = Locate(path);
  if (!where.ok()) return false;
  if (where.value().disc) return where.value().disc->IsPlainFile(where.value().disc_components);
  struct stat info {};
  return Hold(where.value().place).Stat(info) && S_ISREG(info.st_mode);
}

void PosixFileSystem::NoteWritten(const FileInFolder& place, std::string_view dos_folder) {
  for (const PendingFlush& pending : pending_flush_) {
    if (pending.folder == place.held ||
        (pending.folder && place.held && pending.folder->device == place.held->device)) {
      return;
    }
  }
  // A failed flush names the folder the file is in: what is flushed is
  // the file system it is on, and the folder's text stays small however
  // long the file's path was written.
  pending_flush_.push_back(PendingFlush{place.held, std::string(dos_folder)});
}

Status PosixFileSystem::FlushAll() {
  std::optional<Fault> first_fault;
  for (const PendingFlush& pending : pending_flush_) {
    // A folder that could not be held, or that is held without read access
    // (EBADF): every file system is flushed instead.
    if (!pending.folder) {
      sync();
    } else if (Sys().Syncfs(pending.folder->fd.get()) != 0) {
      if (errno == EBADF) {
        sync();
      } else if (!first_fault) {
        first_fault = FaultFromErrno(errno, pending.dos_path);
      }
    }
  }
  pending_flush_.clear();
  if (first_fault) return *first_fault;
  return Status::Ok();
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::OpenShippedLayout(std::string_view name) {
  const Fault not_found{FaultKind::kFileNotFound, std::string(name)};
  if (!shipped_layouts_) shipped_layouts_ = find_shipped_layouts_();
  // A bare name only: nothing outside the folder is reached through it.
  if (shipped_layouts_->empty() || name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return not_found;
  }
  std::optional<std::string> entry = FindEntry(shipped_layouts_->native(), name);
  if (!entry) return not_found;
  const std::string whole = JoinHostPath(shipped_layouts_->native(), *entry);
  UniqueFd fd(RetryOnEintr([&] { return Sys().Open(whole.c_str(), O_RDONLY | kOpenFlags, 0666); }));
  return Opened(std::move(fd), name);
}

}  // namespace zambbs::host
