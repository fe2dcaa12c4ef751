#include "host/cd_drive.h"

#include <sys/stat.h>

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>

#include <utility>

#include "host/dos_path.h"

namespace zambbs::host {

namespace fs = std::filesystem;

// An image of 2048-byte sectors is read through libiso9660 alone (iso);
// a .cue, a .nrg and a drive through libcdio, which knows their framing
// (cdio). Exactly one of the two is set.
struct CdDisc::Handles {
  iso9660_t* iso = nullptr;
  CdIo_t* cdio = nullptr;
  // libiso9660 reads several sectors at once only from an image of
  // 2048-byte sectors; one found by its fuzzy search is read one by one.
  bool one_sector_a_read = false;

  ~Handles() {
    if (iso) iso9660_close(iso);
    if (cdio) cdio_destroy(cdio);
  }
};

namespace {

// The libraries report what they meet on a bad disc through a log handler
// whose default prints to stderr and ends the program on an error. Every
// fault reaches the caller as a return value, so the messages are dropped.
void DropLibraryMessage(cdio_log_level_t, const char*) {}

void SilenceLibraries() {
  static const bool silenced = [] {
    cdio_log_set_handler(DropLibraryMessage);
    return true;
  }();
  static_cast<void>(silenced);
}

bool IsBlockDevice(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

bool HasSuffix(const fs::path& path, std::string_view suffix) {
  const std::string extension = path.extension().string();
  return EqualsIgnoringAsciiCase(extension, suffix);
}

// A cue sheet, a Nero image or a drive through libcdio, with the ISO 9660
// volume read from it; nullptr when either fails.
CdIo_t* OpenThroughCdio(const fs::path& path, driver_id_t driver) {
  CdIo_t* cdio = cdio_open(path.c_str(), driver);
  if (cdio && !iso9660_fs_read_superblock(cdio, ISO_EXTENSION_ALL)) {
    cdio_destroy(cdio);
    cdio = nullptr;
  }
  return cdio;
}

// The sectors an image's ISO 9660 volume descriptor may be found off its
// usual place when libiso9660 looks for it in a file of other framing (a
// raw .bin without its cue sheet).
constexpr uint16_t kFuzzSectors = 20;

// Empty when the file or drive holds no ISO 9660 volume the libraries read.
std::unique_ptr<CdDisc::Handles> OpenHandles(const fs::path& path) {
  auto handles = std::make_unique<CdDisc::Handles>();
  if (IsBlockDevice(path)) {
    handles->cdio = OpenThroughCdio(path, DRIVER_DEVICE);
  } else if (HasSuffix(path, ".cue")) {
    handles->cdio = OpenThroughCdio(path, DRIVER_BINCUE);
  } else if (HasSuffix(path, ".nrg")) {
    handles->cdio = OpenThroughCdio(path, DRIVER_NRG);
  } else {
    handles->iso = iso9660_open_ext(path.c_str(), ISO_EXTENSION_ALL);
    if (!handles->iso) {
      handles->iso = iso9660_open_fuzzy_ext(path.c_str(), ISO_EXTENSION_ALL, kFuzzSectors);
      handles->one_sector_a_read = true;
    }
  }
  if (!handles->iso && !handles->cdio) return nullptr;
  return handles;
}

CdEntry EntryOf(const iso9660_stat_t& stat) {
  CdEntry entry;
  entry.disc_name = stat.filename;
  entry.is_folder = stat.type == iso9660_stat_s::_STAT_DIR;
  entry.first_sector = static_cast<uint32_t>(stat.lsn);
  entry.size = stat.size;
  return entry;
}

// The first entry that matches name: exactly first, then without regard to
// ASCII case.
const CdEntry* MatchEntry(const std::vector<CdEntry>& entries, std::string_view name) {
  for (const CdEntry& entry : entries) {
    if (DosNameOfDiscName(entry.disc_name) == name) return &entry;
  }
  for (const CdEntry& entry : entries) {
    if (EqualsIgnoringAsciiCase(DosNameOfDiscName(entry.disc_name), name)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string_view DosNameOfDiscName(std::string_view disc_name) {
  std::string_view name = disc_name;
  size_t semicolon = name.rfind(';');
  if (semicolon != std::string_view::npos && semicolon > 0) {
    std::string_view version = name.substr(semicolon + 1);
    bool all_digits = !version.empty();
    for (char c : version) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) name = name.substr(0, semicolon);
  }
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  return name;
}

bool IsDiscFile(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
}

CdDisc::CdDisc(fs::path host_path, std::unique_ptr<Handles> handles)
    : host_path_(std::move(host_path)), handles_(std::move(handles)) {}

CdDisc::~CdDisc() = default;

Result<std::shared_ptr<CdDisc>> CdDisc::Open(const fs::path& host_path, std::string_view dos_path) {
  SilenceLibraries();
  std::error_code error;
  fs::path named = fs::canonical(host_path, error);
  if (error) named = host_path;
  std::unique_ptr<Handles> handles = OpenHandles(named);
  if (!handles) return Fault{fault_text::kDeviceIoError, std::string(dos_path) + " on " + named.string()};
  return std::shared_ptr<CdDisc>(new CdDisc(std::move(named), std::move(handles)));
}

Fault CdDisc::DeviceFault(std::string_view dos_path) const {
  return Fault{fault_text::kDeviceIoError, std::string(dos_path) + " on " + host_path_.string()};
}

Result<const std::vector<CdEntry>*> CdDisc::Folder(const std::string& disc_path,
                                                   std::string_view dos_path) {
  auto known = folders_.find(disc_path);
  if (known != folders_.end()) return &known->second;

  const std::string path = disc_path.empty() ? "/" : disc_path;
  CdioList_t* list = handles_->iso ? iso9660_ifs_readdir(handles_->iso, path.c_str())
                                   : iso9660_fs_readdir(handles_->cdio, path.c_str());
  // The folder was found in its parent, so a folder that cannot be read
  // is a damaged disc.
  if (!list) return DeviceFault(dos_path);
  std::vector<CdEntry> entries;
  for (CdioListNode_t* node = _cdio_list_begin(list); node; node = _cdio_list_node_next(node)) {
    const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
    if (!stat) continue;
    std::string_view name = stat->filename;
    if (name.empty() || name == "." || name == "..") continue;
    entries.push_back(EntryOf(*stat));
  }
  iso9660_filelist_free(list);
  return &folders_.emplace(disc_path, std::move(entries)).first->second;
}

Result<std::optional<CdEntry>> CdDisc::Find(const std::vector<std::string>& components,
                                            std::string_view dos_path) {
  CdEntry folder;
  folder.is_folder = true;
  std::string disc_path;
  for (size_t i = 0; i < components.size(); ++i) {
    ASSIGN_OR_RETURN(const std::vector<CdEntry>* entries, Folder(disc_path, dos_path));
    const CdEntry* entry = MatchEntry(*entries, components[i]);
    const bool last = i + 1 == components.size();
    if (last) {
      if (!entry) return std::optional<CdEntry>();
      return std::optional<CdEntry>(*entry);
    }
    if (!entry || !entry->is_folder) return Fault{fault_text::kPathNotFound, std::string(dos_path)};
    disc_path += "/" + entry->disc_name;
    folder = *entry;
  }
  return std::optional<CdEntry>(folder);
}

Status CdDisc::ReadSectors(uint32_t first, uint32_t count, char* buffer,
                           std::string_view dos_path) {
  if (count == 0) return Status::Ok();
  if (handles_->iso) {
    const uint32_t step = handles_->one_sector_a_read ? 1 : count;
    for (uint32_t done = 0; done < count; done += step) {
      long read = iso9660_iso_seek_read(handles_->iso, buffer + size_t{done} * kSectorSize,
                                        static_cast<lsn_t>(first + done), step);
      if (read != static_cast<long>(step) * kSectorSize) return DeviceFault(dos_path);
    }
    return Status::Ok();
  }
  if (cdio_read_data_sectors(handles_->cdio, buffer, static_cast<lsn_t>(first), kSectorSize,
                             count) != DRIVER_OP_SUCCESS) {
    return DeviceFault(dos_path);
  }
  return Status::Ok();
}

}  // namespace zambbs::host
