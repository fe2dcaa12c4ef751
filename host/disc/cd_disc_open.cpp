// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a disc: its image or drive, or a cue sheet and the files it
// names, each opened here and handed to the helper that reads them.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "base/ascii_names.h"
#include "host/disc/cd_drive.h"
#include "host/disc/cd_helper.h"
#include "host/disc/cue_sheet.h"
#include "host/disc/iso9660_records.h"
#include "host/files/dos_path.h"

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

// A file the disc reads, opened by the program as every file is: without
// waiting (a FIFO or a device in its place cannot hold the program in
// open(2)), never as a terminal.
struct OpenedFile {
  UniqueFd fd;
  struct stat info {};
  bool Open(const fs::path& path) {
    fd = UniqueFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return fd.valid() && fstat(fd.get(), &info) == 0;
  }
};

// The largest cue sheet read (a real one is a few kilobytes) and the most
// data files it may name (a disc has at most 99 tracks).
constexpr size_t kMaxCueSheetSize = 1 << 20;
constexpr size_t kMaxCueSheetFiles = 99;
bool IsCueSheet(const fs::path& path) {
  return EqualsIgnoringAsciiCase(path.extension().string(), ".cue");
}

// Where the helper has its n-th input.
std::string HelperInput(size_t n) {
  return "/proc/self/fd/" + std::to_string(CdHelper::kFirstInput + n);
}

}  // namespace

// The folder of names by which the helper opens a cue sheet: disc.cue
// leads to its first input (the sheet for the libraries), disc.bin to its
// second (the sheet's first data file, which the libraries read by the
// sheet's own name with "bin" for "cue", whatever its FILE lines say). It
// is made in TMPDIR (else /tmp) as zambbs-cue-PID-XXXXXX and removed once
// the helper has opened them, or when the disc goes; one that a program
// killed on the way left behind (its process is gone) is removed by the
// next program that makes one.
class CdDisc::MadeNames {
 public:
  MadeNames() = default;
  ~MadeNames() { RemoveAll(); }
  MadeNames(const MadeNames&) = delete;
  MadeNames& operator=(const MadeNames&) = delete;

  bool Make() {
    const char* temp = getenv("TMPDIR");
    const fs::path temp_folder = temp && *temp ? fs::path(temp) : fs::path("/tmp");
    RemoveLeftBehind(temp_folder);
    std::string folder =
        (temp_folder / (std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX")).native();
    if (!mkdtemp(folder.data())) return false;
    folder_ = folder;
    for (size_t input = 0; input < kNames.size(); ++input) {
      const fs::path link = folder_ / kNames[input];
      if (symlink(HelperInput(input).c_str(), link.c_str()) != 0) return false;
      links_.push_back(link);
    }
    return true;
  }
  fs::path sheet() const { return folder_ / kNames[0]; }
  void RemoveAll() {
    for (const fs::path& link : links_) static_cast<void>(unlink(link.c_str()));
    links_.clear();
    if (!folder_.empty()) static_cast<void>(rmdir(folder_.c_str()));
    folder_.clear();
  }

 private:
  static constexpr std::string_view kPrefix = "zambbs-cue-";
  static constexpr std::array<const char*, 2> kNames = {"disc.cue", "disc.bin"};

  // Removes the folders of names in temp_folder that are this user's and
  // whose program has gone: their names, and nothing a folder holds
  // besides, through descriptors (no link is followed).
  static void RemoveLeftBehind(const fs::path& temp_folder) {
    UniqueFd folder(open(temp_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return;
    UniqueFd listed(fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    DIR* opened = listed.valid() ? fdopendir(listed.get()) : nullptr;
    if (!opened) return;
    // The listing owns the descriptor now.
    static_cast<void>(listed.release());
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opened, closedir);
    while (const dirent* entry = readdir(listing.get())) {
      const std::string_view name = entry->d_name;
      if (!name.starts_with(kPrefix)) continue;
      const std::string_view rest = name.substr(kPrefix.size());
      const size_t dash = rest.find('-');
      if (dash == 0 || dash == std::string_view::npos) continue;
      pid_t pid = 0;
      bool digits = dash <= 9;
      for (char c : rest.substr(0, dash)) {
        digits = digits && c >= '0' && c <= '9';
        pid = pid * 10 + (c - '0');
      }
      if (!digits || pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
      UniqueFd stale(
          openat(folder.get(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      struct stat info {};
      if (!stale.valid() || fstat(stale.get(), &info) != 0 || info.st_uid != geteuid()) continue;
      for (const char* link : kNames) static_cast<void>(unlinkat(stale.get(), link, 0));
      static_cast<void>(unlinkat(folder.get(), entry->d_name, AT_REMOVEDIR));
    }
  }

  fs::path folder_;
  std::vector<fs::path> links_;
};

// A file the disc reads: its name on the host and the open file, kept
// until the helper has started (and the one sectors are read from for the
// run).
struct CdDisc::Input {
  fs::path path;
  OpenedFile file;
};

bool CdDisc::Load() {
  // Only a regular file (an image) or a block device (a drive) can be a
  // disc. The helper reads this open file.
  Input image{host_path_, {}};
  if (!image.file.Open(host_path_)) {
    // A socket cannot be opened at all.
    Fail(host_path_, errno == ENXIO ? FaultDetail::kNotADisc : FaultDetail::kNone);
    return false;
  }
  const struct stat& info = image.file.info;
  if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
    Fail(host_path_, FaultDetail::kNotADisc);
    return false;
  }
  host_files_.push_back(info);
  std::vector<Input> inputs;
  // The names made for the helper to open a cue sheet by, removed once it
  // has.
  MadeNames made;
  CdHelper::Inputs given;
  given.library_path = HelperInput(0);
  given.kind_name = host_path_;
  if (S_ISREG(info.st_mode) && IsCueSheet(host_path_)) {
    bool plain = false;
    if (!PrepareCueSheet(image, inputs, plain)) return false;
    if (plain) {
      // The sheet's first data file alone, read as the image it is.
      inputs.erase(inputs.begin());
      given.kind_name = "disc.iso";
    } else {
      if (!made.Make()) {
        Fail(host_path_, FaultDetail::kNone);
        return false;
      }
      given.library_path = made.sheet();
      given.kind_name = made.sheet();
    }
  } else {
    inputs.push_back(std::move(image));
  }
  for (const Input& input : inputs) given.fds.push_back(input.file.fd.get());
  CdHelper::Opened opened = CdHelper::Opened::kFailed;
  helper_ = CdHelper::Start(given, &opened);
  made.RemoveAll();
  if (!helper_) {
    Fail(host_path_,
         opened == CdHelper::Opened::kNoDisc ? FaultDetail::kNotADisc : FaultDetail::kNone);
    return false;
  }
  // Where the sectors lie in one file at a fixed framing (a plain image, a
  // checked .bin), they are read straight from the file the helper found
  // them in: the one of the program's inputs that it is.
  if (const auto& framing = helper_->framing()) {
    for (Input& input : inputs) {
      if (input.file.fd.valid() && S_ISREG(input.file.info.st_mode) &&
          input.file.info.st_dev == helper_->framing_device() &&
          input.file.info.st_ino == helper_->framing_inode()) {
        direct_fd_ = std::move(input.file.fd);
        frame_size_ = framing->frame_size;
        data_offset_ = framing->data_offset;
        break;
      }
    }
  }
  return ReadVolume();
}

bool CdDisc::PrepareCueSheet(const Input& sheet, std::vector<Input>& inputs, bool& plain) {
  std::string text(kMaxCueSheetSize + 1, '\0');
  const ssize_t got = pread(sheet.file.fd.get(), text.data(), text.size(), 0);
  if (got < 0 || static_cast<size_t>(got) > kMaxCueSheetSize) {
    Fail(host_path_, got < 0 ? FaultDetail::kNone : FaultDetail::kNotADisc);
    return false;
  }
  text.resize(static_cast<size_t>(got));
  std::optional<CueSheet> read = ReadCueSheet(text);
  if (!read || read->files.size() > kMaxCueSheetFiles) {
    Fail(host_path_, FaultDetail::kNotADisc);
    return false;
  }
  plain = read->first_track_plain;
  // The helper's inputs: the sheet for the libraries, then the files of
  // the FILE lines, each a regular file in the sheet's folder or below it.
  Input rewritten{host_path_, {}};
  rewritten.file.fd = UniqueFd(memfd_create("cue sheet", MFD_CLOEXEC));
  const std::string sheet_text = read->ForLibraries([](size_t n) { return HelperInput(1 + n); });
  if (!rewritten.file.fd.valid() ||
      write(rewritten.file.fd.get(), sheet_text.data(), sheet_text.size()) !=
          static_cast<ssize_t>(sheet_text.size())) {
    Fail(host_path_, FaultDetail::kNone);
    return false;
  }
  inputs.push_back(std::move(rewritten));
  for (const std::string& file : read->files) {
    const fs::path name(file);
    bool inside = !name.is_absolute();
    for (const fs::path& part : name) inside = inside && part != "..";
    if (!inside) {
      Fail(host_path_, FaultDetail::kNotADisc);
      return false;
    }
    Input input{host_path_.parent_path() / name, {}};
    if (!input.file.Open(input.path)) {
      Fail(input.path, errno == ENXIO ? FaultDetail::kNotADisc : FaultDetail::kNone);
      return false;
    }
    if (!S_ISREG(input.file.info.st_mode)) {
      Fail(input.path, FaultDetail::kNotADisc);
      return false;
    }
    host_files_.push_back(input.file.info);
    inputs.push_back(std::move(input));
  }
  return true;
}

}  // namespace zambbs::host
