#include "listing/list_writers.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "console/text_rules.h"
#include "listing/catalog.h"
#include "listing/status_line.h"
#include "listing/word_wrap.h"

// The two combined listings: ALLFILES.<ListExt>, the category lists joined,
// and the report ALLFILES.LST, made afresh from the catalogues.

namespace zambbs {

namespace {

constexpr std::string_view kHeadTemplate =
    "\\      \\  -  \\                                          \\  \\                \\";
constexpr std::string_view kDateTemplate = "File Date: \\      \\";
constexpr std::string_view kSizeTemplate = "File Size: \\      \\";
constexpr std::string_view kNewMark = "** NEW/UPDATED **";
constexpr int kHeadingWidth = 80;
constexpr int kWrapWidth = 70;
constexpr std::string_view kDescIndent = "     ";

// One blank, the hyphens, then the blanks a print zone of 14 columns adds
// after column 78, and the final blank: 85 characters.
const std::string& SeparatorLine() {
  static const std::string line = " " + std::string(77, '-') + std::string(7, ' ');
  return line;
}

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

void WriteHeading(FileChannel& report, const SettingsRecord& settings, const Category& category,
                  std::string& line) {
  std::string heading = "Category: ";
  heading += category.DisplayName;
  heading += " - CD Directory: ";
  heading += UpperAscii(PathInFolder(CatalogFolder(settings), category.DirCode));
  // A heading of 80 characters or more starts in column 1.
  const int indent = std::max(0, (kHeadingWidth - static_cast<int>(heading.size())) / 2);
  line.assign(static_cast<size_t>(indent), ' ');
  line += heading;
  report.WriteLine("");
  report.WriteLine(line);
  report.WriteLine("");
  report.WriteLine(SeparatorLine());
}

// Lines of 70 characters at most, each backed up to its last space or comma.
void AppendDescription(LineBlock& lines, std::string_view text) {
  static constexpr BreakSet kBreaks(" ,");
  WrapAtBreaks(text, kWrapWidth, kBreaks,
               [&lines](std::string_view piece) { lines.AddJoined(kDescIndent, piece); });
}

// One record's block, gathered with its line ends and handed to the report
// in one piece.
void WriteRecordBlock(FileChannel& report, const CatalogRecord& record, const EntryTexts& texts,
                      std::string& line, LineBlock& lines) {
  static const PrintTemplate head(kHeadTemplate);
  static const PrintTemplate date(kDateTemplate);
  static const PrintTemplate size(kSizeTemplate);
  const std::string_view mark = texts.IsNew ? kNewMark : std::string_view();
  lines.Clear();
  head.Format({record.FileName(), texts.TitleText, mark}, line);
  lines.Add(line);
  AppendDescription(lines, texts.LongText);
  lines.Add("");
  date.Format({texts.DateText}, line);
  lines.Add(line);
  size.Format({texts.SizeText}, line);
  lines.Add(line);
  lines.AddJoined("Submittor: ", record.Submitter());
  lines.Add(SeparatorLine());
  report.WriteLines(lines.bytes());
}

Status WriteReport(FileSystem& files, const SettingsRecord& settings, const CategoryTable& table) {
  ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> file,
                   files.OpenWrite(PathInFolder(settings.OutDir, "ALLFILES.LST"), WriteMode::kReplace));
  FileChannel report(std::move(file));
  CatalogRecord record;
  EntryTexts texts;
  std::string line;
  LineBlock lines;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const Category& category = table[i];
    ASSIGN_OR_RETURN(CatalogFile catalog, CatalogFile::Open(files, CatalogPath(settings, category)));
    WriteHeading(report, settings, category, line);
    TRY(report.status());
    // Counted after the heading, which a catalogue too long to count still gets.
    ASSIGN_OR_RETURN(const int count, catalog.RecordCount());
    for (int n = 1; n <= count; ++n) {
      TRY(catalog.Read(n, record));
      if (!IsListed(record, settings)) continue;
      ConvertRecord(record, settings, texts);
      WriteRecordBlock(report, record, texts, line, lines);
      TRY(report.status());
    }
  }
  TRY(report.Close());
  return files.FlushAll();
}

}  // namespace

Status WriteAllFilesListings(Console& console, FileSystem& files, const SettingsRecord& settings,
                             const CategoryTable& table) {
  ShowStatusLine(console, "Creating ALLFILES listings, please wait ... ", "");
  // With ListExt "LST" both listings have the same name: the report, written
  // second, replaces the combined list.
  TRY(WriteCombinedList(files, settings, table));
  return WriteReport(files, settings, table);
}

}  // namespace zambbs
