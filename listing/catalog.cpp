#include "listing/catalog.h"

#include <bit>
#include <cstring>

#include "console/text_rules.h"

namespace zambbs {

namespace {

// A fault of the file system normally names its path already; one that does
// not gets the catalogue's, so that the fatal report can say which file.
Fault WithPath(Fault fault, const std::string& path) {
  if (fault.path.empty()) fault.path = path;
  return fault;
}

}  // namespace

double CatalogRecord::FileSize() const {
  // Assembled byte by byte so that the value is read little-endian on any host.
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) {
    bits = (bits << 8) | static_cast<unsigned char>(bytes[16 + static_cast<size_t>(i)]);
  }
  return std::bit_cast<double>(bits);
}

std::string CatalogFolder(const SettingsRecord& settings) {
  return PathInFolder(settings.CdDrive, "BBSVEND");
}

std::string CatalogPath(const SettingsRecord& settings, const Category& category) {
  std::string path = PathInFolder(CatalogFolder(settings), category.DirCode);
  path += ".CAT";
  return path;
}

Result<int16_t> RecordCountForLength(uint64_t length) {
  return RoundToInt16(static_cast<double>(length) / static_cast<double>(CatalogRecord::kSize));
}

Result<CatalogFile> CatalogFile::Open(FileSystem& files, const std::string& path) {
  Result<std::unique_ptr<InputFile>> opened = files.OpenRecords(path);
  if (!opened.ok()) return WithPath(opened.fault(), path);
  return CatalogFile(std::move(opened).value(), path);
}

Result<int16_t> CatalogFile::RecordCount() const {
  Result<int16_t> count = RecordCountForLength(file_->Size());
  if (!count.ok()) return WithPath(count.fault(), path_);
  return count;
}

Status CatalogFile::Read(int n, CatalogRecord& record) {
  const uint64_t offset = static_cast<uint64_t>(n - 1) * CatalogRecord::kSize;
  size_t filled = 0;
  // A short read is only final when the file gives nothing more; the rest of
  // a record past the end of the file reads as zeros.
  while (filled < CatalogRecord::kSize) {
    Result<size_t> got =
        file_->ReadAt(offset + filled, record.bytes.data() + filled, CatalogRecord::kSize - filled);
    if (!got.ok()) return WithPath(got.fault(), path_);
    if (got.value() == 0) break;
    filled += got.value();
  }
  std::memset(record.bytes.data() + filled, 0, CatalogRecord::kSize - filled);
  return Status::Ok();
}

bool IsListed(const CatalogRecord& record, const SettingsRecord& settings) {
  return !IsOn(settings.NewOnly) || record.NewFlag() == 'Y';
}

void ConvertRecord(const CatalogRecord& record, const SettingsRecord& settings,
                   EntryTexts& texts) {
  AssignTrimmed(texts.NameText, record.FileName());
  texts.NameText.push_back('.');
  texts.NameText.append(settings.ArchiveExt);

  AssignTrimmed(texts.SizeText, DoubleText(record.FileSize()));

  // MM?DD?YY becomes MM-DD-YY whatever the separators were; nothing is
  // trimmed, so the text always has 8 characters.
  const std::string_view date = record.FileDate();
  const char dashed[] = {date[0], date[1], '-', date[3], date[4], '-', date[6], date[7]};
  texts.DateText.assign(dashed, sizeof dashed);

  AssignTrimmed(texts.TitleText, record.Title());
  AssignTrimmed(texts.ShortText, record.ShortDesc());
  AssignTrimmed(texts.LongText, record.LongDesc());
  texts.IsNew = record.NewFlag() == 'Y';
}

}  // namespace zambbs
