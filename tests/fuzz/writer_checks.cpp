// SPDX-License-Identifier: GPL-3.0-or-later
// The list writers over a disc in memory: the category lists must be the
// model's entries of the listed records, the combined list the lists
// joined, and the report one separator line per category and per record.

#include <array>
#include <string>

#include "base/result.h"
#include "console/console.h"
#include "console/text_rules.h"
#include "listing/category_table.h"
#include "listing/list_writers.h"
#include "listing/report_block_lines.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fuzz/fuzz_console.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/listing_checks.h"
#include "tests/models/entry_model.h"
#include "tests/models/record_model.h"

namespace zambbs::fuzz {

using model::ConvertRecord;
using model::EntryTexts;

using testing::MemoryFileSystem;

namespace {

// Compares the text of the message, not a code, so a fault with any other wording fails the
// caller's check even where a failure is allowed.
bool IsKnownFault(const Fault& fault) {
  static constexpr std::array<const char*, 9> kMessages = {fault_text::kPathNotFound,
                                                           fault_text::kFileNotFound,
                                                           fault_text::kDiskFull,
                                                           fault_text::kPermissionDenied,
                                                           fault_text::kPathFileAccessError,
                                                           fault_text::kDeviceIoError,
                                                           fault_text::kBadFileName,
                                                           fault_text::kOverflow,
                                                           fault_text::kInputPastEnd};
  for (const char* message : kMessages) {
    if (fault.message() == message) return true;
  }
  return false;
}

// Whether a line-by-line copy of the text gives the same bytes: every CR
// ends a line with its LF, no LF stands alone, and no NUL or Ctrl-Z is there
// for the reader to drop or stop at.
bool CopiesLineByLine(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 0 || c == 26) return false;
    // The end test comes first, so text[i + 1] is read only where it exists. "a\r\n" passes, "a\r"
    // and "a\n" fail, and an empty text passes.
    if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

size_t CountLines(std::string_view text, std::string_view line) {
  // The CR LF on both sides makes only whole lines match, not a longer line that contains this
  // one. The text gets a leading CR LF below so that its first line can match too; a last line
  // without CR LF is not counted.
  std::string needle = "\r\n" + std::string(line) + "\r\n";
  size_t count = 0;
  std::string framed = "\r\n" + std::string(text);
  // Steps over the opening CR LF only, because the closing one of a match is also the opening one
  // of the next line. For the line "-" and the text "-\r\n-\r\n" the matches are at 0 and 3; a
  // step over the whole needle would miss the second.
  for (size_t at = framed.find(needle); at != std::string::npos; at = framed.find(needle, at + 2))
    ++count;
  return count;
}

// The list a category's catalogue gives, made from the model's composer.
std::string ExpectedList(const SettingsRecord& settings, std::string_view catalogue,
                         size_t& listed) {
  // listed is added to and not reset, so the caller can sum it over several categories.
  std::string text;
  EntryTexts texts;
  ListingEntry entry;
  // The count is rounded, so the last record may be partial: 825 bytes are 1.5 records, which
  // gives 2, and the second is 275 bytes of content followed by zeros. 275 bytes give 0 records.
  const int count = RecordCountOf(catalogue.size());
  for (int n = 1; n <= count; ++n) {
    CatalogRecord record = RecordAt(catalogue, n);
    if (!IsListed(record, settings)) continue;
    ++listed;
    // The texts are made anew for each record before the composer runs, since the composer may add
    // flags to them.
    ConvertRecord(record, settings, texts);
    model::ComposeListingEntry(texts, settings, entry);
    text += EntryListText(settings, entry);
  }
  return text;
}

}  // namespace

void CheckWriters(const WriterCase& c) {
  const SettingsRecord& s = c.settings;
  const std::string where = ShowSettings(s);
  const CategoryTable table;
  MemoryFileSystem files;
  files.AddFolder("D:\\BBSVEND");
  files.AddFolder("C:\\TEMP");
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    std::string path = "D:\\BBSVEND\\" + std::string(table[i].DirCode) + ".CAT";
    if (i == c.category || (c.also_last && i == CategoryTable::kCount)) {
      files.SetFile(path, c.catalogue);
    } else if (c.others_empty) {
      // An empty catalogue and a missing one must both lead to an empty list, which the loop over
      // the lists checks below.
      files.SetFile(path, "");
    }
  }
  // A full drive: the catalogues fit, and a little of the output after them.
  if (c.limited) files.SetCapacity(c.catalogue.size() * (c.also_last ? 2 : 1) + c.capacity);

  // Only these settings lead to the two folders made above, and a separator in the extension would
  // turn the list's name into another path. With other settings a fault is an allowed outcome.
  const bool plain_paths = s.CdDrive == "D:" && s.OutDir == "C:\\TEMP" &&
                           s.ListExt.find_first_of("\\/") == std::string::npos;
  const bool must_succeed = plain_paths && !c.limited;

  FuzzTerminal terminal;
  FuzzClock clock(0);
  Console console(terminal, clock);
  Status lists = WriteCategoryLists(console, files, s, table);
  if (!lists.ok()) {
    // A failed run has to give a known fault and must have had a reason to fail. Nothing more is
    // compared after it, as the lists may be incomplete.
    FUZZ_CHECK(IsKnownFault(lists.fault()),
               "unknown fault " + lists.fault().message() + "; " + where);
    FUZZ_CHECK(!must_succeed, "WriteCategoryLists failed: " + lists.fault().message() + " " +
                                  lists.fault().path + "; " + where);
    return;
  }
  // Collects the lists as they were written, in category order, for the comparison with the
  // combined list at the end.
  std::string joined;
  size_t listed = 0;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    const std::string* list = files.File(CategoryListPath(s, table[i]));
    FUZZ_CHECK(list != nullptr, "no list for category " + std::to_string(i) + "; " + where);
    const bool holds = i == c.category || (c.also_last && i == CategoryTable::kCount);
    // When two categories hold the catalogue, this runs for both and listed counts its records
    // twice, as the report does.
    std::string expected = holds ? ExpectedList(s, c.catalogue, listed) : std::string();
    FUZZ_CHECK(*list == expected,
               "category " + std::to_string(i) + " list differs from its entries; " + where);
    joined += *list;
  }

  // Runs on the same disc as the first writer, so the category lists are already there.
  Status all = WriteAllFilesListings(console, files, s, table);
  if (!all.ok()) {
    FUZZ_CHECK(IsKnownFault(all.fault()), "unknown fault " + all.fault().message() + "; " + where);
    FUZZ_CHECK(!must_succeed, "WriteAllFilesListings failed: " + all.fault().message() + " " +
                                  all.fault().path + "; " + where);
    return;
  }
  const std::string* report = files.File(s.OutDir + "\\ALLFILES.LST");
  FUZZ_CHECK(report != nullptr, "no ALLFILES.LST; " + where);
  const std::string separator = " " + std::string(77, '-') + std::string(7, ' ');
  // With 39 categories and a catalogue of 2 listed records given to two of them, the report must
  // have 39 + 4 = 43 separator lines.
  FUZZ_CHECK(CountLines(*report, separator) == CategoryTable::kCount + listed,
             "ALLFILES.LST has " + std::to_string(CountLines(*report, separator)) +
                 " separator lines for " + std::to_string(listed) + " records; " + where);
  // Each catalogue's listed records follow its heading block as the
  // model makes their blocks, byte for byte.
  std::string blocks;
  LineBlock block;
  for (int n = 1; n <= RecordCountOf(c.catalogue.size()); ++n) {
    CatalogRecord record = RecordAt(c.catalogue, n);
    if (!IsListed(record, s)) continue;
    block.Clear();
    model::AppendReportBlock(record, s, block);
    blocks += block.bytes();
  }
  // The blocks are sought as one run, so a heading or any other text between two records breaks
  // the match. With no listed record the run is empty and is found at once.
  FUZZ_CHECK(report->find(blocks) != std::string::npos,
             "ALLFILES.LST does not hold the model's blocks of the records; " + where);
  // With the extension LST, in any case, the combined list would have the report's own name, so
  // there is no separate file to compare. The other condition leaves out texts that a copy by
  // lines would change.
  if (UpperAscii(s.ListExt) != "LST" && CopiesLineByLine(joined)) {
    const std::string* combined = files.File(s.OutDir + "\\ALLFILES." + s.ListExt);
    FUZZ_CHECK(combined != nullptr && *combined == joined,
               "ALLFILES." + s.ListExt + " is not the lists joined; " + where);
  }
}

}  // namespace zambbs::fuzz
