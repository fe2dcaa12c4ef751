/*
 * Finds files and folders on a CD image or drive and reads its sectors, with a CdHelper doing the
 * actual disc access. Open resolves the host path and starts the helper, which the CdDisc then
 * owns. Find walks the path from the root and gets each folder's entries through Folder, which
 * keeps every successful listing in folders_. A failing helper becomes a device fault that names
 * both the DOS path and the host path.
 */
#include "host/cd_drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "host/cd_helper.h"
#include "host/dos_path.h"

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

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
  // Only an all-digit version is cut off: "README.TXT;1" gives "README.TXT", while "A;B" and a
  // name that starts with its only semicolon stay whole.
  if (semicolon != std::string_view::npos && semicolon > 0) {
    std::string_view version = name.substr(semicolon + 1);
    bool all_digits = !version.empty();
    for (char c : version) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) name = name.substr(0, semicolon);
  }
  // Done after the version is gone, so that "MAKEFILE.;1" ends up as "MAKEFILE".
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  return name;
}

bool IsDiscFile(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
}

CdDisc::CdDisc(fs::path host_path, std::unique_ptr<CdHelper> helper)
    : host_path_(std::move(host_path)), helper_(std::move(helper)) {}

CdDisc::~CdDisc() = default;

Result<std::shared_ptr<CdDisc>> CdDisc::Open(const fs::path& host_path, std::string_view dos_path) {
  std::error_code error;
  fs::path named = fs::canonical(host_path, error);
  if (error) named = host_path;
  std::unique_ptr<CdHelper> helper = CdHelper::Start(named);
  if (!helper) {
    return Fault{fault_text::kDeviceIoError, std::string(dos_path) + " on " + named.string()};
  }
  return std::shared_ptr<CdDisc>(new CdDisc(std::move(named), std::move(helper)));
}

Fault CdDisc::DeviceFault(std::string_view dos_path) const {
  return Fault{fault_text::kDeviceIoError, std::string(dos_path) + " on " + host_path_.string()};
}

Result<const std::vector<CdEntry>*> CdDisc::Folder(const std::string& disc_path,
                                                   std::string_view dos_path) {
  auto known = folders_.find(disc_path);
  if (known != folders_.end()) return &known->second;

  std::optional<std::vector<CdEntry>> entries =
      helper_->ListFolder(disc_path.empty() ? "/" : disc_path);
  // The folder was found in its parent, so a folder that cannot be read
  // is a damaged disc.
  if (!entries) return DeviceFault(dos_path);
  return &folders_.emplace(disc_path, std::move(*entries)).first->second;
}

Result<std::optional<CdEntry>> CdDisc::Find(const std::vector<std::string>& components,
                                            std::string_view dos_path) {
  // Stands for the root, which has no entry of its own; it is the result when components is empty.
  CdEntry folder;
  folder.is_folder = true;
  std::string disc_path;
  for (size_t i = 0; i < components.size(); ++i) {
    ASSIGN_OR_RETURN(const std::vector<CdEntry>* entries, Folder(disc_path, dos_path));
    const CdEntry* entry = MatchEntry(*entries, components[i]);
    const bool last = i + 1 == components.size();
    // A missing last component is an empty result, not a fault; a missing folder on the way, or a
    // file in its place, is kPathNotFound.
    if (last) {
      if (!entry) return std::optional<CdEntry>();
      return std::optional<CdEntry>(*entry);
    }
    if (!entry || !entry->is_folder) return Fault{fault_text::kPathNotFound, std::string(dos_path)};
    // The disc's own name goes in, version included, because the helper is asked for the folder by
    // this path.
    disc_path += "/" + entry->disc_name;
    folder = *entry;
  }
  return std::optional<CdEntry>(folder);
}

Status CdDisc::ReadSectors(uint32_t first, uint32_t count, char* buffer,
                           std::string_view dos_path) {
  for (uint32_t done = 0; done < count; done += CdHelper::kMaxSectorsPerRead) {
    const uint32_t step = std::min(count - done, CdHelper::kMaxSectorsPerRead);
    // done is widened before the multiplication so that the buffer offset does not wrap at 32
    // bits. After a failure the earlier steps are already in buffer.
    if (!helper_->ReadSectors(first + done, step, buffer + size_t{done} * kSectorSize)) {
      return DeviceFault(dos_path);
    }
  }
  return Status::Ok();
}

}  // namespace zambbs::host
