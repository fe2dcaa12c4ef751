// SPDX-License-Identifier: GPL-3.0-or-later
// Input: a framing byte, then the bytes of a CD image. Opening it and reading
// every catalogue on it either works or ends in one of the faults a disc can
// give; nothing crashes, hangs or reads outside what it was given.
//
// Framing (the byte modulo 4): 0 an .iso whose first 16 sectors (the system
// area, which nothing reads) are left out of the input and written as
// zeros; 1 the bytes as a .nrg; 2 a cue sheet up to the first NUL byte, then
// its .bin; 3 a .bin without a cue sheet, its first 16 raw sectors zeros.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/result.h"
#include "host/disc/cd_drive.h"
#include "host/disc/cd_helper.h"
#include "listing/catalog.h"
#include "listing/category_table.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"

namespace zambbs::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSystemAreaSectors = 16;

// One folder for the images of this process, on a memory file system where
// there is one, removed at exit.
const fs::path& ImageFolder() {
  static const fs::path folder = [] {
    std::error_code error;
    fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zambbs-fuzz-cd-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    static fs::path made = pattern;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    return made;
  }();
  return folder;
}

// The file: zeros zero bytes, then bytes.
void WriteFile(const fs::path& path, size_t zeros, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string padding(zeros, '\0');
  out.write(padding.data(), static_cast<std::streamsize>(padding.size()));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

// The image file to open, written from the input.
fs::path WriteImage(uint8_t framing, std::string_view bytes) {
  const fs::path& folder = ImageFolder();
  switch (framing % 4) {
    case 0: {
      fs::path iso = folder / "disc.iso";
      WriteFile(iso, kSystemAreaSectors * host::CdDisc::kSectorSize, bytes);
      return iso;
    }
    case 1: {
      fs::path nrg = folder / "disc.nrg";
      WriteFile(nrg, 0, bytes);
      return nrg;
    }
    case 2: {
      const size_t nul = bytes.find('\0');
      const std::string_view sheet = bytes.substr(0, nul);
      const std::string_view bin =
          nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
      fs::path cue = folder / "disc.cue";
      WriteFile(cue, 0, sheet);
      WriteFile(folder / "disc.bin", 0, bin);
      return cue;
    }
    default: {
      fs::path bin = folder / "raw.bin";
      WriteFile(bin, kSystemAreaSectors * 2352, bytes);
      return bin;
    }
  }
}

bool IsDiscFault(const Fault& fault) {
  return fault.kind == FaultKind::kDeviceIoError || fault.kind == FaultKind::kPathNotFound ||
         fault.kind == FaultKind::kPermissionDenied ||
         fault.kind == FaultKind::kPathFileAccessError;
}

// Reads the file record by record as the catalogue reader does, and checks
// that a second read of a record gives the same bytes.
void ReadRecords(InputFile& file, const std::string& path) {
  const uint64_t size = file.Size();
  std::vector<char> record(CatalogRecord::kSize);
  std::vector<char> again(CatalogRecord::kSize);
  uint64_t offset = 0;
  while (offset < size) {
    Result<size_t> got = file.ReadAt(offset, record.data(), record.size());
    if (!got.ok()) {
      FUZZ_CHECK(got.fault().kind == FaultKind::kDeviceIoError && got.fault().path == path &&
                     !got.fault().host_file.empty(),
                 got.fault().message() + ": " + got.fault().path);
      return;
    }
    FUZZ_CHECK(got.value() == std::min<uint64_t>(record.size(), size - offset),
               "short read at " + std::to_string(offset) + " of " + std::to_string(size));
    Result<size_t> second = file.ReadAt(offset, again.data(), got.value());
    FUZZ_CHECK(second.ok() && second.value() == got.value() &&
                   std::equal(record.begin(), record.begin() + got.value(), again.begin()),
               "a record read twice differs at " + std::to_string(offset));
    offset += got.value();
  }
  std::vector<char> past(4);
  Result<size_t> end = file.ReadAt(size, past.data(), past.size());
  FUZZ_CHECK(end.ok() && end.value() == 0, "a read at the end gave bytes");
}

}  // namespace

int CdImageTarget(const uint8_t* data, size_t size) {
  ByteSource source(data, size);
  const uint8_t framing = source.Byte();
  const fs::path image = WriteImage(framing, source.Rest());
  // Each input is a run of its own, with the deadline of one.
  host::CdHelper::RestartRunDeadline();

  Result<std::shared_ptr<host::CdDisc>> disc = host::CdDisc::Open(image, "D:\\");
  if (!disc.ok()) {
    FUZZ_CHECK(disc.fault().kind == FaultKind::kDeviceIoError, disc.fault().message());
    return 0;
  }
  const CategoryTable table;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const std::string name = std::string(table[i].DirCode) + ".CAT";
    const std::string path = "D:\\BBSVEND\\" + name;
    Result<std::unique_ptr<InputFile>> file =
        disc.value()->OpenRead({"BBSVEND", name}, path, host::CdDisc::WhenMissing::kCannotCreate);
    if (!file.ok()) {
      FUZZ_CHECK(IsDiscFault(file.fault()), file.fault().message());
      // A disc whose catalogue folder is unreadable fails every catalogue
      // alike.
      if (file.fault().kind != FaultKind::kPermissionDenied) break;
      continue;
    }
    ReadRecords(*file.value(), path);
  }
  // A name at the root, and the root itself.
  Result<std::unique_ptr<InputFile>> readme = disc.value()->OpenRead(
      {"README.TXT"}, "D:\\README.TXT", host::CdDisc::WhenMissing::kNotFound);
  if (readme.ok()) ReadRecords(*readme.value(), "D:\\README.TXT");
  Result<std::unique_ptr<InputFile>> root =
      disc.value()->OpenRead({}, "D:", host::CdDisc::WhenMissing::kNotFound);
  FUZZ_CHECK(!root.ok(), "the root folder opened as a file");
  return 0;
}

}  // namespace zambbs::fuzz
