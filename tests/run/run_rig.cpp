#include "tests/run/run_rig.h"

#include <algorithm>
#include <cstring>

#include "run/settings_file.h"

namespace zambbs {

void PrintTo(const SettingsRecord& settings, std::ostream* out) {
  // The settings file shows every field in order, with blanks visible
  // between the markers.
  std::string text = SettingsFileText(settings);
  *out << "\n";
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    *out << "  [" << text.substr(start, end - start) << "]\n";
    start = end + 2;
  }
}

}  // namespace zambbs

namespace zambbs::testing {

Result<std::unique_ptr<InputFile>> RecordingFileSystem::OpenRead(std::string_view path) {
  reads.emplace_back(path);
  if (vanished.count(std::string(path)) != 0) {
    return Fault{fault_text::kFileNotFound, std::string(path)};
  }
  return inner_.OpenRead(path);
}

Result<std::unique_ptr<InputFile>> RecordingFileSystem::OpenRecords(std::string_view path) {
  reads.emplace_back(path);
  return inner_.OpenRecords(path);
}

Result<std::unique_ptr<OutputFile>> RecordingFileSystem::OpenWrite(std::string_view path,
                                                                   WriteMode mode) {
  writes.emplace_back(path);
  return inner_.OpenWrite(path, mode);
}

bool RecordingFileSystem::IsPlainFile(std::string_view path) { return inner_.IsPlainFile(path); }

Status RecordingFileSystem::FlushAll() { return inner_.FlushAll(); }

std::string CatalogRecordBytes(const RecordFields& fields) {
  std::string record(550, ' ');
  auto put = [&record](size_t offset, size_t width, std::string_view text) {
    record.replace(offset, std::min(width, text.size()), text.substr(0, width));
  };
  put(0, 8, fields.name);
  put(8, 8, fields.date);
  char size_bytes[8];
  static_assert(sizeof(double) == 8, "catalogue sizes are IEEE doubles");
  std::memcpy(size_bytes, &fields.size, 8);  // the host is little-endian, as the disc is
  record.replace(16, 8, size_bytes, 8);
  put(24, 30, fields.submitter);
  put(54, 50, fields.title);
  put(104, 46, fields.short_desc);
  put(150, 399, fields.long_desc);
  record[549] = fields.new_flag;
  return record;
}

void MakeFixtureDisc(const TempDir& dir) {
  RecordFields second;
  second.name = "GAMEZ";
  second.size = 1200;
  second.title = "Gamez";
  second.new_flag = ' ';
  dir.WriteFile("drives/D/BBSVEND/ZAM_iles.CAT", CatalogRecordBytes(RecordFields{}));
  dir.WriteFile("drives/D/BBSVEND/Business.CAT",
                CatalogRecordBytes(RecordFields{}) + CatalogRecordBytes(second));
  dir.MakeDir("drives/C/TEMP");
}

std::string Row(std::string_view text) {
  std::string row(text);
  row.resize(80, ' ');
  return row;
}

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace zambbs::testing
