#include "listing/list_writers.h"

#include <algorithm>

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/entry_composer.h"
#include "listing/status_line.h"

namespace zambbs {

namespace {

// The working set of the pass: one record, its texts and its entry, reused
// for every record so that the pass allocates nothing per record once the
// buffers have grown.
struct ListWork {
  CatalogRecord record;
  EntryTexts texts;
  ListingEntry entry;
  // The entry's lines with their CR LF, handed to the file in one piece.
  LineBlock lines;
};

void WriteEntry(FileChannel& list, const SettingsRecord& settings, ListWork& work) {
  const ListingEntry& entry = work.entry;
  LineBlock& lines = work.lines;
  lines.Clear();
  lines.Add(entry.MainLine);
  const int written = std::min(entry.ContCount, ListingEntry::kWritten);
  for (int k = 0; k < written; ++k) {
    const std::string& line = entry.ContLines[static_cast<size_t>(k)];
    if (!line.empty()) lines.Add(line);
  }
  if (IsOn(settings.BlankBetween) && settings.LongDescCol > 0) lines.Add(" ");
  list.WriteLines(lines.bytes());
}

Status WriteCategoryList(Console& console, FileSystem& files, const SettingsRecord& settings,
                         const Category& category, ListWork& work) {
  const std::string catalog_path = CatalogPath(settings, category);
  ASSIGN_OR_RETURN(CatalogFile catalog, CatalogFile::Open(files, catalog_path));
  ShowStatusLine(console, "Current category: ", catalog_path);

  ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> file,
                   files.OpenWrite(CategoryListPath(settings, category), WriteMode::kReplace));
  FileChannel list(std::move(file));
  // Counted only now: a catalogue too long to count ends the run after its
  // status line is shown and its list file has been emptied.
  ASSIGN_OR_RETURN(const int count, catalog.RecordCount());
  for (int n = 1; n <= count; ++n) {
    TRY(catalog.Read(n, work.record));
    if (!IsListed(work.record, settings)) continue;
    ConvertRecord(work.record, settings, work.texts);
    ComposeListingEntry(work.texts, settings, work.entry);
    WriteEntry(list, settings, work);
    // The channel keeps its first fault; a full disk ends the list here
    // instead of after the rest of the catalogue.
    TRY(list.status());
  }
  return list.Close();
}

}  // namespace

std::string CategoryListPath(const SettingsRecord& settings, const Category& category) {
  std::string path = PathInFolder(settings.OutDir, category.DirCode);
  path += '.';
  path += settings.ListExt;
  return path;
}

Status WriteCategoryLists(Console& console, FileSystem& files, const SettingsRecord& settings,
                          const CategoryTable& table) {
  ListWork work;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    TRY(WriteCategoryList(console, files, settings, table[i], work));
  }
  return files.FlushAll();
}

}  // namespace zambbs
