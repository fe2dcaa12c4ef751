// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/list_writers.h"

#include "console/text_channel.h"
#include "listing/catalog.h"
#include "listing/list_entry_lines.h"
#include "listing/status_line.h"

namespace zambbs {

namespace {

// The working set of the pass, kept from list to list: the entry maker,
// which works out once what the layout fixes, and the block the lists'
// channels gather their lines in, which grows once for the pass.
struct ListWork {
  explicit ListWork(const SettingsRecord& settings) : entry(settings) {}
  ListEntryLines entry;
  LineBlock lines;
};

// The entries written are added to entries once the list is closed whole.
Status WriteCategoryList(Console& console, FileSystem& files, const SettingsRecord& settings,
                         const Category& category, ListWork& work, int& entries) {
  ASSIGN_OR_RETURN(CatalogFile catalog, CatalogFile::Open(files, CatalogPath(settings, category)));
  ShowStatusLine(console, "Current category: ", catalog.path());

  ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> file,
                   files.OpenWrite(CategoryListPath(settings, category), WriteMode::kReplace));
  FileChannel list(std::move(file), work.lines);
  // Counted only now: a catalogue too long to count ends the run after its
  // status line is shown and its list file has been emptied.
  ASSIGN_OR_RETURN(const int count, catalog.RecordCount());
  int listed = 0;
  for (int n = 1; n <= count; ++n) {
    ASSIGN_OR_RETURN(const CatalogRecord* record, catalog.View(n));
    if (!IsListed(*record, settings)) continue;
    ++listed;
    work.entry.ComposeListingEntry(*record, list.lines());
    list.LinesAdded();
    // The channel keeps its first fault; a full disk ends the list here
    // instead of after the rest of the catalogue.
    if (!list.ok()) return list.status();
  }
  TRY(list.Close());
  entries += listed;
  return Status::Ok();
}

}  // namespace

std::string CategoryListPath(const SettingsRecord& settings, const Category& category) {
  // Made in the room it ends in: a long OutDir or ListExt is held once.
  std::string path;
  path.reserve(settings.OutDir.size() + category.DirCode.size() + settings.ListExt.size() + 2);
  path += settings.OutDir;
  path += '\\';
  path += category.DirCode;
  path += '.';
  path += settings.ListExt;
  return path;
}

Status WriteCategoryLists(Console& console, FileSystem& files, const SettingsRecord& settings,
                          const CategoryTable& table, RunTally* tally) {
  // No list, nor the combined list or the settings file after them, may
  // replace a catalogue that the run reads.
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    files.KeepRecords(CatalogPath(settings, table[i]));
  }
  ListWork work(settings);
  RunTally unused;
  RunTally& counted = tally != nullptr ? *tally : unused;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    TRY(WriteCategoryList(console, files, settings, table[i], work, counted.entries));
    ++counted.lists;
  }
  return files.FlushAll();
}

}  // namespace zambbs
