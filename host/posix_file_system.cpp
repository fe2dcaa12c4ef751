// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <system_error>
#include <utility>

#include "host/files/dos_path.h"
#include "host/files/errno_faults.h"
#include "host/files/posix_files.h"
#include "host/files/system_calls.h"
#include "host/files/unique_fd.h"
#include "host/signals/signal_handlers.h"
#include "host/signals/temp_files.h"
#include "host/terminal/screen_text.h"

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Permission checks by mode bits alone: a file or folder without any write
// bit is read-only for everyone, root included, as a read-only file or a
// write-protected disc is under DOS.
bool FolderIsReadOnly(const fs::path& folder) {
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && (info.st_mode & kAnyWriteBit) == 0;
}

// Every open is non-blocking, so that a FIFO or a device in place of a file
// cannot hold the program in open(2); what was opened is then checked to be a
// regular file, for which O_NONBLOCK changes nothing.
UniqueFd OpenRetrying(const fs::path& path, int flags, mode_t mode = 0666) {
  while (true) {
    int fd = Sys().Open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd >= 0 || errno != EINTR) return UniqueFd(fd);
  }
}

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

Result<std::unique_ptr<InputFile>> InputFromDescriptor(UniqueFd fd, std::string_view dos_path) {
  struct stat info {};
  TRY(CheckRegular(fd, info, dos_path));
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(
      std::move(fd), static_cast<uint64_t>(info.st_size), std::string(dos_path)));
}

}  // namespace

// A file by its folder, held open, and its name there. A folder that cannot
// be held (it has gone since it was listed) leaves the whole path relative
// to the current directory, which then gives the fault.
struct PosixFileSystem::InFolder {
  std::shared_ptr<UniqueFd> held;
  int folder = AT_FDCWD;
  fs::path folder_path;
  std::string name;

  UniqueFd Open(int flags, mode_t mode = 0666) const {
    while (true) {
      int fd = Sys().Openat(folder, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
      if (fd >= 0 || errno != EINTR) return UniqueFd(fd);
    }
  }
  // stat of the name, or of the link itself with follow false.
  bool Stat(struct stat& info, bool follow = true) const {
    return fstatat(folder, name.c_str(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
  }
  // Permission checks by mode bits alone, as FolderIsReadOnly.
  bool FolderIsReadOnly() const {
    struct stat info {};
    if (held == nullptr) return host::FolderIsReadOnly(folder_path);
    return fstat(folder, &info) == 0 && (info.st_mode & kAnyWriteBit) == 0;
  }
};

PosixFileSystem::InFolder PosixFileSystem::Place(const fs::path& host_path) {
  InFolder place;
  place.folder_path = host_path.parent_path();
  std::shared_ptr<UniqueFd>& held = folders_[place.folder_path];
  if (!held) {
    UniqueFd opened(open(place.folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (opened.valid()) held = std::make_shared<UniqueFd>(std::move(opened));
  }
  if (!held) {
    folders_.erase(place.folder_path);
    place.name = host_path.native();
    return place;
  }
  place.held = held;
  place.folder = held->get();
  place.name = host_path.filename().native();
  return place;
}

namespace {

// A new, exclusive file beside the target in its folder for a replacing
// writer, named after it so that a left-over one shows whose it was.
UniqueFd CreateTempBeside(const PosixFileSystem::InFolder& target, std::string& temp) {
  static std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid()));
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  PosixFileSystem::InFolder place = target;
  const size_t slash = target.name.rfind('/');
  const std::string stem = target.name.substr(slash == std::string::npos ? 0 : slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target.name.substr(0, slash == std::string::npos ? 0 : slash + 1);
    temp += '.';
    temp += stem;
    temp += ".tmp";
    for (int i = 0; i < 6; ++i) temp.push_back(kChars[random() % (sizeof(kChars) - 1)]);
    place.name = temp;
    UniqueFd fd = place.Open(O_WRONLY | O_CREAT | O_EXCL);
    if (fd.valid() || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return UniqueFd();
}

}  // namespace

PosixFileSystem::PosixFileSystem(fs::path current_dir, DriveOverrides drives,
                                 fs::path shipped_layouts)
    : drives_(std::move(drives)), shipped_layouts_(std::move(shipped_layouts)) {
  std::error_code error;
  fs::path absolute = fs::absolute(current_dir, error);
  current_dir_ = (error ? current_dir : absolute).lexically_normal();
  if (!current_dir_.has_filename() && current_dir_ != current_dir_.root_path()) {
    current_dir_ = current_dir_.parent_path();
  }
}

std::optional<fs::path> PosixFileSystem::DriveRoot(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  auto given = drives_.find(letter);
  if (given != drives_.end()) return given->second;
  std::optional<fs::path> drives = listings_->Find(current_dir_, "drives");
  if (!drives || !listings_->IsFolder(*drives)) return std::nullopt;
  return listings_->Find(*drives, std::string(1, letter));
}

Result<PosixFileSystem::DiscPath> PosixFileSystem::OnDisc(std::string_view path) {
  ASSIGN_OR_RETURN(DosPath parsed, ParseDosPath(path));
  if (parsed.base != PathBase::kDrive) return DiscPath{};
  std::optional<fs::path> root = DriveRoot(parsed.drive);
  if (!root) return DiscPath{};
  // A disc opened once is read through what was opened, whatever its name
  // leads to since.
  if (auto opened = discs_.find(*root); opened != discs_.end()) {
    return DiscPath{opened->second, std::move(parsed.components)};
  }
  // A folder is no disc image, and the listings know the folders already.
  if (listings_->IsFolder(*root) || !IsDiscFile(*root)) return DiscPath{};
  std::shared_ptr<CdDisc>& disc = discs_[*root];
  if (!disc) {
    Result<std::shared_ptr<CdDisc>> opened = CdDisc::Open(*root, path);
    if (!opened.ok()) {
      discs_.erase(*root);
      return opened.fault();
    }
    disc = std::move(opened).value();
  }
  return DiscPath{disc, std::move(parsed.components)};
}

Result<fs::path> PosixFileSystem::Resolve(std::string_view path) const {
  ASSIGN_OR_RETURN(DosPath parsed, ParseDosPath(path));
  const Fault path_not_found{FaultKind::kPathNotFound, std::string(path)};

  fs::path folder;
  switch (parsed.base) {
    case PathBase::kRunFolder:
      folder = current_dir_;
      break;
    case PathBase::kDrive: {
      std::optional<fs::path> drive = DriveRoot(parsed.drive);
      if (!drive || !listings_->IsFolder(*drive)) return path_not_found;
      folder = *drive;
      break;
    }
  }
  if (parsed.components.empty()) return folder;

  for (size_t i = 0; i + 1 < parsed.components.size(); ++i) {
    std::optional<fs::path> entry = listings_->Find(folder, parsed.components[i]);
    if (!entry || !listings_->IsFolder(*entry)) return path_not_found;
    folder = *entry;
  }
  const std::string& name = parsed.components.back();
  std::optional<fs::path> entry = listings_->Find(folder, name);
  return entry ? *entry : folder / name;
}

namespace {

// The DOS path as "X:\A\B" (or "\A\B" in the run folder), for comparing.
std::string WholeDosPath(const DosPath& parsed, size_t components) {
  std::string whole = parsed.base == PathBase::kDrive ? std::string(1, parsed.drive) + ":" : "";
  for (size_t i = 0; i < components && i < parsed.components.size(); ++i) {
    whole += '\\';
    whole += parsed.components[i];
  }
  return whole;
}

std::string Shown(const fs::path& path) { return EscapedHostText(path.native()); }

}  // namespace

std::string PosixFileSystem::DescribeOnHost(std::string_view path, std::string_view out_dir,
                                            bool not_found) const {
  Result<DosPath> parsed = ParseDosPath(path);
  if (!parsed.ok()) return "";
  const DosPath& dos = parsed.value();
  fs::path folder = current_dir_;
  if (dos.base == PathBase::kDrive) {
    const char letter =
        static_cast<char>(dos.drive >= 'a' && dos.drive <= 'z' ? dos.drive - 'a' + 'A' : dos.drive);
    const std::string drive = std::string(1, letter) + ":";
    std::optional<fs::path> root = DriveRoot(letter);
    std::error_code error;
    if (!root || !fs::exists(*root, error)) {
      const std::string make = ": make it a folder, a link to the disc or image, or give --drive " +
                               std::string(1, letter) + "=PATH";
      if (drives_.count(letter)) {
        return "drive " + drive + " is " + Shown(drives_.at(letter)) + ", which does not exist" +
               make;
      }
      return "drive " + drive + " is drives/" + std::string(1, letter) + " in " +
             Shown(current_dir_) + ", which does not exist" + make;
    }
    if (!listings_->IsFolder(*root)) return "";
    folder = *root;
  }
  Result<DosPath> out = ParseDosPath(out_dir);
  for (size_t i = 0; i < dos.components.size(); ++i) {
    std::optional<fs::path> entry = listings_->Find(folder, dos.components[i]);
    const bool last = i + 1 == dos.components.size();
    if (not_found && entry && !last && !listings_->IsFolder(*entry)) {
      return EscapedText(WholeDosPath(dos, i + 1), TextForm::kRawBytes) + " is " + Shown(*entry) +
             ", which is no folder";
    }
    if (entry || !not_found) {
      folder = entry ? *entry : folder / dos.components[i];
      continue;
    }
    const fs::path host = folder / dos.components[i];
    const std::string place = WholeDosPath(dos, i + 1);
    if (!last && out.ok() &&
        EqualsIgnoringAsciiCase(place, WholeDosPath(out.value(), out.value().components.size()))) {
      return "the output folder " + EscapedText(out_dir, TextForm::kRawBytes) + " is " +
             Shown(host) +
             ", which does not exist: make it, or choose another on the options screen";
    }
    return EscapedText(place, TextForm::kRawBytes) + " is " + Shown(host) +
           ", which does not exist";
  }
  return EscapedText(path, TextForm::kRawBytes) + " is " + Shown(folder);
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::OpenRead(std::string_view path) {
  ASSIGN_OR_RETURN(DiscPath on_disc, OnDisc(path));
  if (on_disc.disc) {
    return on_disc.disc->OpenRead(on_disc.components, path, CdDisc::WhenMissing::kNotFound);
  }
  ASSIGN_OR_RETURN(fs::path host_path, Resolve(path));
  UniqueFd fd = Place(host_path).Open(O_RDONLY);
  if (!fd.valid()) return FaultFromErrno(errno, path);
  return InputFromDescriptor(std::move(fd), path);
}

void PosixFileSystem::KeepRecords(std::string_view path) {
  // A disc is never written; a file that does not exist yet is made by
  // OpenRecords, which keeps it then.
  Result<DiscPath> on_disc = OnDisc(path);
  if (!on_disc.ok() || on_disc.value().disc) return;
  Result<fs::path> host_path = Resolve(path);
  struct stat info {};
  if (host_path.ok() && Place(host_path.value()).Stat(info)) KeepRecordFile(info);
}

void PosixFileSystem::KeepRecordFile(const struct stat& info) {
  if (S_ISREG(info.st_mode) && !IsKeptRecords(info.st_dev, info.st_ino)) {
    kept_records_.push_back(FileIdentity{info.st_dev, info.st_ino});
  }
}

bool PosixFileSystem::IsKeptRecords(dev_t device, ino_t inode) const {
  for (const FileIdentity& kept : kept_records_) {
    if (kept == FileIdentity{device, inode}) return true;
  }
  return false;
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::OpenRecords(std::string_view path) {
  ASSIGN_OR_RETURN(DiscPath on_disc, OnDisc(path));
  if (on_disc.disc) {
    return on_disc.disc->OpenRead(on_disc.components, path, CdDisc::WhenMissing::kCannotCreate);
  }
  // Record files are opened by their whole path (the catalogues' folder is
  // only read).
  ASSIGN_OR_RETURN(fs::path host_path, Resolve(path));
  UniqueFd fd = OpenRetrying(host_path, O_RDONLY);
  if (!fd.valid() && errno == ENOENT) {
    // The record file does not exist yet: it is made empty, which a
    // read-only folder or medium refuses. O_EXCL makes it here and nowhere
    // else: a symlink that points nowhere is not followed to create its
    // target (it fails with EEXIST, an access error).
    fs::path folder = host_path.parent_path();
    if (FolderIsReadOnly(folder)) return Fault{FaultKind::kPermissionDenied, std::string(path)};
    fd = OpenRetrying(host_path, O_RDONLY | O_CREAT | O_EXCL);
    if (fd.valid()) {
      NoteWritten(folder, path);
      listings_->Added(folder, host_path.filename().native());
    }
  }
  if (!fd.valid()) return FaultFromErrno(errno, path);
  struct stat info {};
  if (fstat(fd.get(), &info) == 0) KeepRecordFile(info);
  return InputFromDescriptor(std::move(fd), path);
}

Result<std::unique_ptr<OutputFile>> PosixFileSystem::OpenWrite(std::string_view path,
                                                               WriteMode mode) {
  ASSIGN_OR_RETURN(DiscPath on_disc, OnDisc(path));
  if (on_disc.disc) return on_disc.disc->RefuseWrite(on_disc.components, path);
  ASSIGN_OR_RETURN(fs::path host_path, Resolve(path));
  const Fault permission_denied{FaultKind::kPermissionDenied, std::string(path)};

  const InFolder named = Place(host_path);
  struct stat info {};
  struct stat link {};
  bool exists = named.Stat(info);
  if (!exists && errno != ENOENT) return FaultFromErrno(errno, path);
  const bool is_link = named.Stat(link, false) && S_ISLNK(link.st_mode);
  // A symlink that points nowhere is never followed to create its target.
  if (!exists && is_link) return AccessError(path);
  if (exists && !S_ISREG(info.st_mode)) return AccessError(path);
  // A record file the run reads is never written over, whatever name leads
  // to it.
  if (exists && IsKeptRecords(info.st_dev, info.st_ino)) return AccessError(path);
  // Checked before anything is opened, so that a refused file is not
  // emptied on the way.
  if (exists && (info.st_mode & kAnyWriteBit) == 0) return permission_denied;

  const bool replaces = Replaces(mode);
  InFolder target = named;
  std::error_code error;
  if (replaces && exists && is_link) {
    // The file the link names is replaced; the link stays.
    fs::path resolved = fs::canonical(host_path, error);
    if (!error) target = Place(resolved);
  }
  const fs::path& folder = target.folder_path;
  bool creates = !exists || replaces;
  if (creates && target.FolderIsReadOnly()) return permission_denied;

  // A name that was not there is created without following a symlink that
  // may have appeared in its place since.
  const int new_name = exists ? 0 : O_NOFOLLOW;
  UniqueFd fd;
  std::optional<ReplaceTarget> replace;
  switch (mode) {
    case WriteMode::kTruncate:
      fd = target.Open(O_WRONLY | O_CREAT | O_TRUNC | new_name);
      break;
    case WriteMode::kAppend:
      fd = target.Open(O_WRONLY | O_CREAT | O_APPEND | new_name);
      break;
    case WriteMode::kReplace:
    case WriteMode::kReplaceSynced: {
      SignalsHeld held;
      std::string temp;
      fd = CreateTempBeside(target, temp);
      if (fd.valid()) {
        replace = ReplaceTarget{target.held,
                                folder,
                                temp,
                                target.name,
                                NoteTempFile(target.folder, temp),
                                mode == WriteMode::kReplaceSynced,
                                std::nullopt,
                                listings_};
        if (exists) {
          // The new file keeps the owner (where the host allows it) and the
          // permissions of the one it replaces.
          if (Sys().Fchown(fd.get(), info.st_uid, info.st_gid) != 0) {
            // Only root may give a file away; the new one is the user's then.
          }
          static_cast<void>(Sys().Fchmod(fd.get(), info.st_mode & 07777));
          replace->replaced = FileIdentity{info.st_dev, info.st_ino};
        }
      }
      break;
    }
  }
  if (!fd.valid()) return FaultFromErrno(errno, path);
  std::optional<FileIdentity> identity;
  if (replace) {
    identity = replace->replaced;
  } else {
    // Opened in place: what the name led to must still be a regular file.
    struct stat opened {};
    TRY(CheckRegular(fd, opened, path));
    identity = FileIdentity{opened.st_dev, opened.st_ino};
    if (!exists) listings_->Added(folder, fs::path(target.name).filename().native());
  }
  NoteWritten(folder, path);
  return std::unique_ptr<OutputFile>(std::make_unique<PosixOutputFile>(
      std::move(fd), std::string(path), identity, std::move(replace)));
}

bool PosixFileSystem::IsPlainFile(std::string_view path) {
  Result<DiscPath> on_disc = OnDisc(path);
  if (!on_disc.ok()) return false;
  if (on_disc.value().disc) return on_disc.value().disc->IsPlainFile(on_disc.value().components);
  Result<fs::path> host_path = Resolve(path);
  if (!host_path.ok()) return false;
  struct stat info {};
  return Place(host_path.value()).Stat(info) && S_ISREG(info.st_mode);
}

void PosixFileSystem::NoteWritten(const fs::path& folder, std::string_view dos_path) {
  struct stat info {};
  uint64_t device = stat(folder.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_dev) : ~0ull;
  for (const PendingFlush& pending : pending_flush_) {
    if (pending.device == device) return;
  }
  pending_flush_.push_back(PendingFlush{device, folder, std::string(dos_path)});
}

Status PosixFileSystem::FlushAll() {
  std::optional<Fault> first_fault;
  for (const PendingFlush& pending : pending_flush_) {
    UniqueFd folder = OpenRetrying(pending.folder, O_RDONLY | O_DIRECTORY);
    if (!folder.valid()) {
      // The folder has gone since; every file system is flushed instead.
      sync();
      continue;
    }
    if (Sys().Syncfs(folder.get()) != 0 && !first_fault) {
      first_fault = FaultFromErrno(errno, pending.dos_path);
    }
  }
  pending_flush_.clear();
  if (first_fault) return *first_fault;
  return Status::Ok();
}

Result<std::unique_ptr<InputFile>> PosixFileSystem::OpenShippedLayout(std::string_view name) {
  const Fault not_found{FaultKind::kFileNotFound, std::string(name)};
  // A bare name only: nothing outside the folder is reached through it.
  if (shipped_layouts_.empty() || name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return not_found;
  }
  std::optional<fs::path> entry = FindEntry(shipped_layouts_, name);
  if (!entry) return not_found;
  UniqueFd fd = OpenRetrying(*entry, O_RDONLY);
  if (!fd.valid()) return FaultFromErrno(errno, name);
  return InputFromDescriptor(std::move(fd), name);
}

}  // namespace zambbs::host
