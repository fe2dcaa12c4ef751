// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/models/record_model.h"

#include <cstdint>
#include <cstring>

#include "console/text_rules.h"

namespace zambbs::model {

void ConvertRecord(const CatalogRecord& record, const SettingsRecord& settings, EntryTexts& texts) {
  texts.NameText.assign(TrimBlanks(record.FileName()));
  texts.NameText.push_back('.');
  texts.NameText.append(settings.ArchiveExt);

  texts.SizeText.assign(TrimBlanks(DoubleText(record.FileSize())));

  // MM?DD?YY becomes MM-DD-YY whatever the separators were; nothing is
  // trimmed, so the text always has 8 characters.
  texts.DateText.assign(record.FileDate());
  texts.DateText[2] = '-';
  texts.DateText[5] = '-';

  texts.TitleText.assign(TrimBlanks(record.Title()));
  texts.ShortText.assign(TrimBlanks(record.ShortDesc()));
  texts.LongText.assign(TrimBlanks(record.LongDesc()));
  texts.IsNew = record.NewFlag() == 'Y';
}

Status ReadRecord(InputFile& file, int n, CatalogRecord& record) {
  const uint64_t offset = static_cast<uint64_t>(n - 1) * CatalogRecord::kSize;
  size_t filled = 0;
  // A short read is only final when the file gives nothing more.
  while (filled < CatalogRecord::kSize) {
    Result<size_t> got =
        file.ReadAt(offset + filled, record.bytes.data() + filled, CatalogRecord::kSize - filled);
    if (!got.ok()) return got.status();
    if (got.value() == 0) break;
    filled += got.value();
  }
  std::memset(record.bytes.data() + filled, 0, CatalogRecord::kSize - filled);
  return Status::Ok();
}

}  // namespace zambbs::model
