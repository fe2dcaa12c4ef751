// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/catalog_records.h"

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
  // The size is a little-endian double on the disc, whatever the host.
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

}  // namespace zambbs::testing
