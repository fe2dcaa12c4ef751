// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "console/text_rules.h"
#include "listing/catalog.h"
#include "listing/list_writers.h"
#include "listing/report_block_lines.h"
#include "listing/status_line.h"

// The two combined listings: ALLFILES.<ListExt>, the category lists joined,
// and the report ALLFILES.LST, made afresh from the catalogues.

namespace zambbs {

namespace {

constexpr size_t kHeadingWidth = 80;

// The lists are joined byte for byte, so the combined list holds exactly
// what the category lists hold, a byte 26 inside a description included.
Status WriteCombinedList(FileSystem& files, const SettingsRecord& settings,
                         const CategoryTable& table) {
  ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> combined,
                   files.OpenWrite(PathInFolder(settings.OutDir, "ALLFILES." + settings.ListExt),
                                   WriteMode::kReplace));
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    ASSIGN_OR_RETURN(std::unique_ptr<InputFile> list,
                     files.OpenRead(CategoryListPath(settings, table[i])));
    TRY(combined->CopyFrom(*list));
  }
  TRY(combined->Close());
  return files.FlushAll();
}

// The heading is written by parts, the folder upper-cased a block at a
// time: a long CdDrive is not copied whole.
void WriteHeading(FileChannel& report, const SettingsRecord& settings, const Category& category) {
  const std::array<std::string_view, 5> folder = CatalogNameParts(settings, category);
  const std::array<std::string_view, 3> lead = {"Category: ", category.DisplayName,
                                                " - CD Directory: "};
  size_t size = 0;
  for (std::string_view part : lead) size += part.size();
  for (std::string_view part : folder) size += part.size();
  // A heading of 80 characters or more starts in column 1.
  const size_t indent = size < kHeadingWidth ? (kHeadingWidth - size) / 2 : 0;
  report.WriteLine("");
  report.WriteBytes(std::string(indent, ' '));
  for (std::string_view part : lead) report.WriteBytes(part);
  std::array<char, 4096> upper;
  for (std::string_view part : folder) {
    for (size_t at = 0; at < part.size(); at += upper.size()) {
      const std::string_view block = part.substr(at, upper.size());
      std::transform(block.begin(), block.end(), upper.begin(),
                     [](char c) { return UpperAscii(c); });
      report.WriteBytes(std::string_view(upper.data(), block.size()));
    }
  }
  report.WriteLineEnd();
  report.WriteLine("");
  report.WriteLine(report_block::kSeparator);
}

Status WriteReport(FileSystem& files, const SettingsRecord& settings, const CategoryTable& table) {
  ASSIGN_OR_RETURN(
      std::unique_ptr<OutputFile> file,
      files.OpenWrite(PathInFolder(settings.OutDir, "ALLFILES.LST"), WriteMode::kReplace));
  FileChannel report(std::move(file));
  ReportBlockLines block;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const Category& category = table[i];
    ASSIGN_OR_RETURN(CatalogFile catalog,
                     CatalogFile::Open(files, CatalogPath(settings, category)));
    WriteHeading(report, settings, category);
    TRY(report.status());
    // Counted after the heading, which a catalogue too long to count still gets.
    ASSIGN_OR_RETURN(const int count, catalog.RecordCount());
    for (int n = 1; n <= count; ++n) {
      ASSIGN_OR_RETURN(const CatalogRecord* record, catalog.View(n));
      if (!IsListed(*record, settings)) continue;
      block.Append(*record, report.lines());
      report.LinesAdded();
      if (!report.ok()) return report.status();
    }
  }
  TRY(report.Close());
  return files.FlushAll();
}

}  // namespace

Status WriteAllFilesListings(Console& console, FileSystem& files, const SettingsRecord& settings,
                             const CategoryTable& table, RunTally* tally) {
  ShowStatusLine(console, "Creating ALLFILES listings, please wait ... ", "");
  // With ListExt "LST" both listings have the same name: the report, written
  // second, replaces the combined list.
  const std::string combined = "ALLFILES." + settings.ListExt;
  TRY(WriteCombinedList(files, settings, table));
  if (tally != nullptr) tally->allfiles.push_back(combined);
  TRY(WriteReport(files, settings, table));
  if (tally != nullptr && UpperAscii(combined) != "ALLFILES.LST") {
    tally->allfiles.push_back("ALLFILES.LST");
  }
  return Status::Ok();
}

}  // namespace zambbs
