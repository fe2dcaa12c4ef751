// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/catalog_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zambbs::testing {

namespace {

// Builds catalogue records in memory from plain field values. MakeRecord places each text with
// PutField, which blanks the whole field and then copies no more than its width, so short texts
// are padded, long ones cut and no zero byte is added. RecordBytes and RecordsBytes both go
// through MakeRecord.
void PutField(CatalogRecord& record, record_layout::Field field, std::string_view text) {
  std::memset(record.bytes.data() + field.offset, ' ', field.size);
  std::memcpy(record.bytes.data() + field.offset, text.data(), std::min(field.size, text.size()));
}

}  // namespace

CatalogRecord MakeRecord(const RecordFields& fields) {
  namespace layout = record_layout;
  CatalogRecord record;
  PutField(record, layout::kName, fields.name);
  PutField(record, layout::kDate, fields.date);
  // The size is a little-endian double on the disc, whatever the host.
  const auto bits = std::bit_cast<uint64_t>(fields.size);
  for (size_t i = 0; i < layout::kSize.size; ++i) {
    // Shifting the value puts the lowest byte first on any host: 1.0 is 0x3FF0000000000000, so its
    // last two bytes are F0 and 3F.
    record.bytes[layout::kSize.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  PutField(record, layout::kSubmitter, fields.submitter);
  PutField(record, layout::kTitle, fields.title);
  PutField(record, layout::kShortDesc, fields.short_desc);
  PutField(record, layout::kLongDesc, fields.long_desc);
  record.bytes[layout::kNewFlag.offset] = fields.new_flag;
  return record;
}

std::string RecordBytes(const RecordFields& fields) {
  CatalogRecord record = MakeRecord(fields);
  // The length is given because the size field can hold zero bytes.
  return std::string(record.bytes.data(), record.bytes.size());
}

std::string RecordsBytes(const std::vector<RecordFields>& specs) {
  std::string bytes;
  for (const RecordFields& fields : specs) bytes += RecordBytes(fields);
  return bytes;
}

}  // namespace zambbs::testing
