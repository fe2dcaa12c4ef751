// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A CD image (.iso, .bin/.cue, a .bin alone, .nrg) or a CD drive read as a
// drive: its sectors through libcdio and libiso9660 in a helper process
// (host/disc/cd_helper.h), or straight from the image where they lie in it
// at a fixed framing; its folders read from those sectors, as its files
// are. The disc is only ever read. The first fault a disc meets is kept:
// every later access gives it at once. DOS path components are matched against the names on the
// disc as against a folder's: without regard to ASCII case, an exact match
// first, with the ISO 9660 version suffix (";1") and the dot of a name
// without extension ignored; where the disc has Joliet or Rock Ridge names,
// those are the names.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "base/result.h"
#include "host/disc/cd_library.h"
#include "host/files/unique_fd.h"

namespace zambbs::host {

class CdHelper;

// The name a disc name stands for in a DOS path: without its version suffix
// and without the trailing dot of a name that has no extension.
std::string_view DosNameOfDiscName(std::string_view disc_name);

class CdDisc : public std::enable_shared_from_this<CdDisc> {
 public:
  static constexpr uint32_t kSectorSize = CdLibraryDisc::kSectorSize;

  // Opens the image file or the drive at host_path; never nothing. A file
  // or device from which no ISO 9660 file system can be read is a disc that
  // has met "Device I/O error" (one that is no disc at all says so in the
  // fault's detail). Every file the disc reads is opened here, once,
  // without waiting, and checked: the image, and a cue sheet's data files,
  // which the helper gets as open files.
  static std::shared_ptr<CdDisc> Open(const std::filesystem::path& host_path);
  // As above; the disc's fault, for dos_path (the path being opened), when
  // it cannot be read.
  static Result<std::shared_ptr<CdDisc>> Open(const std::filesystem::path& host_path,
                                              std::string_view dos_path);
  ~CdDisc();
  CdDisc(const CdDisc&) = delete;
  CdDisc& operator=(const CdDisc&) = delete;

  const std::filesystem::path& host_path() const { return host_path_; }
  // The fault the disc has met, for dos_path; ok while it has met none.
  Status Readable(std::string_view dos_path) const;
  // What fstat said of each host file the disc reads: the image or drive,
  // and the data files of a cue sheet.
  const std::vector<struct stat>& host_files() const { return host_files_; }

  // What components (DOS names, below the disc's root) name: every folder
  // on the way must be a folder on the disc ("Path not found"); the last
  // component may be missing, which gives nothing. No components is the
  // root folder.
  Result<std::optional<CdEntry>> Find(const std::vector<std::string>& components,
                                      std::string_view dos_path);

  // The file entry for reading, streamed through a small window.
  std::unique_ptr<InputFile> OpenFile(const CdEntry& entry, std::string dos_path);

  // What a missing file is when it is opened: "File not found" for a file
  // that is only read, "Permission denied" for a record file, which is
  // created when missing and which a read-only medium cannot create.
  enum class WhenMissing { kNotFound, kCannotCreate };
  // The file components name, for reading; a folder is "Path/File access
  // error", as on a folder drive.
  Result<std::unique_ptr<InputFile>> OpenRead(const std::vector<std::string>& components,
                                              std::string_view dos_path, WhenMissing missing);
  // The fault of opening components for writing on a read-only disc: the
  // faults of a missing folder or of a folder in the file's place first,
  // as on a folder drive, then "Permission denied".
  Fault RefuseWrite(const std::vector<std::string>& components, std::string_view dos_path);
  // Whether components name a file on the disc.
  bool IsPlainFile(const std::vector<std::string>& components);

  // count sectors from first into buffer (count * kSectorSize bytes).
  // "Device I/O error" for dos_path when any of them cannot be read.
  Status ReadSectors(uint32_t first, uint32_t count, char* buffer, std::string_view dos_path);

  // The fault of a disc that cannot be read, naming the DOS path and the
  // image or drive; the disc keeps it (the first one) for the run.
  Fault DeviceFault(std::string_view dos_path);

 private:
  static constexpr uint32_t kFramesPerRead = 64;
  struct Input;
  class MadeNames;

  explicit CdDisc(std::filesystem::path host_path);
  // Opens the disc; false (with the fault kept) when it cannot be read.
  bool Load();
  // The helper's inputs for the cue sheet open as sheet: the sheet for
  // the libraries, then its data files. plain tells whether its first
  // data file is read as an image of 2048-byte sectors instead.
  bool PrepareCueSheet(const Input& sheet, std::vector<Input>& inputs, bool& plain);
  // The root folder and how names are read, from the volume descriptors.
  bool ReadVolume();
  // Keeps the fault for the host file file (the image, else a data file).
  void Fail(const std::filesystem::path& file, FaultDetail detail);
  // size bytes from offset of the direct file; false when it has fewer.
  bool ReadDirect(uint64_t offset, char* buffer, size_t size);

  // The entries of folder, found at disc_path ("" for the root, else
  // "/A/B" of disc names), "." and ".." left out; read once and kept.
  Result<const std::vector<CdEntry>*> Folder(const std::string& disc_path, const CdEntry& folder,
                                             std::string_view dos_path);

  std::filesystem::path host_path_;
  std::optional<Fault> fault_;
  std::vector<struct stat> host_files_;
  std::unique_ptr<CdHelper> helper_;
  CdEntry root_;
  bool joliet_ = false;
  // Where the sectors lie in one file at a fixed framing (a plain image, a
  // checked .bin), they are read straight from it at the places the
  // library's directories give, without a trip through the helper: the
  // file, when there is one, and its framing.
  UniqueFd direct_fd_;
  uint32_t frame_size_ = 0;
  uint32_t data_offset_ = 0;
  std::unique_ptr<char[]> frames_;
  std::map<std::string, std::vector<CdEntry>> folders_;
};

// "Device I/O error" for dos_path on the image or drive at host_path.
Fault DeviceFaultOn(std::string_view dos_path, const std::filesystem::path& host_path);

// True when the host file at path is to be read as a disc: anything there
// but a folder, symlinks followed (a file that is no disc is one that
// cannot be read).
bool IsDiscFile(const std::filesystem::path& path);

}  // namespace zambbs::host
