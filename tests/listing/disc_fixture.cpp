#include "tests/listing/disc_fixture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zambbs::testing {

namespace {

void PutField(CatalogRecord& record, size_t offset, size_t width, std::string_view text) {
  std::memset(record.bytes.data() + offset, ' ', width);
  std::memcpy(record.bytes.data() + offset, text.data(), std::min(width, text.size()));
}

}  // namespace

CatalogRecord MakeRecord(const RecordFields& fields) {
  CatalogRecord record;
  PutField(record, 0, 8, fields.name);
  PutField(record, 8, 8, fields.date);
  const auto bits = std::bit_cast<uint64_t>(fields.size);
  for (size_t i = 0; i < 8; ++i) record.bytes[16 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  PutField(record, 24, 30, fields.submitter);
  PutField(record, 54, 50, fields.title);
  PutField(record, 104, 46, fields.short_desc);
  PutField(record, 150, 399, fields.long_desc);
  record.bytes[549] = fields.new_flag;
  return record;
}

std::string RecordBytes(const RecordFields& fields) {
  CatalogRecord record = MakeRecord(fields);
  return std::string(record.bytes.data(), record.bytes.size());
}

std::string RecordsBytes(const std::vector<RecordFields>& specs) {
  std::string bytes;
  for (const RecordFields& fields : specs) bytes += RecordBytes(fields);
  return bytes;
}

std::string Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return line;
}

DiscFixture::DiscFixture() {
  temp.MakeDir(CatalogFolder());
  temp.MakeDir(OutputFolder());
}

std::string DiscFixture::CatalogFolder() const { return "drives/D/BBSVEND"; }
std::string DiscFixture::OutputFolder() const { return "drives/C/TEMP"; }

void DiscFixture::WriteCatalog(std::string_view dir_code, std::string_view bytes) const {
  temp.WriteFile(CatalogFolder() + "/" + std::string(dir_code) + ".CAT", bytes);
}

std::string DiscFixture::ReadOutput(std::string_view name) const {
  return temp.ReadFile(OutputFolder() + "/" + std::string(name));
}

bool DiscFixture::OutputExists(std::string_view name) const {
  return temp.Exists(OutputFolder() + "/" + std::string(name));
}

void DiscFixture::WriteOutput(std::string_view name, std::string_view bytes) const {
  temp.WriteFile(OutputFolder() + "/" + std::string(name), bytes);
}

}  // namespace zambbs::testing
