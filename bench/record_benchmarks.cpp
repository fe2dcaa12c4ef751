// SPDX-License-Identifier: GPL-3.0-or-later
// The work a run does for every catalogue record, on records shaped like the
// disc's: the plain way of the tests' reference model, ConvertRecord (trims,
// the size's number text, the date) and model::ComposeListingEntry (main line
// and wrapped continuation lines), and the production's, ListEntryLines and
// ReportBlockLines.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "listing/catalog.h"
#include "listing/list_entry_lines.h"
#include "listing/report_block_lines.h"
#include "listing/settings_record.h"
#include "tests/models/entry_model.h"
#include "tests/models/record_model.h"

namespace zambbs {
namespace {

using model::ConvertRecord;
using model::EntryTexts;

constexpr std::string_view kDescription =
    "A file manager and viewer for DOS. Supports ZIP, ARJ, LZH and ZOO archives; sorts by "
    "name, date or size, tags files across folders, views text and hex. Needs 512K RAM and "
    "EGA/VGA. Shareware: registration brings the printed manual and free upgrades for a "
    "year. Call the author's BBS for updates and support, or write to the address in the "
    "documentation. Works with 4DOS and under Windows 3.1 in a DOS box.";

void Fill(CatalogRecord& record, size_t offset, size_t width, std::string_view text) {
  std::memset(record.bytes.data() + offset, ' ', width);
  std::memcpy(record.bytes.data() + offset, text.data(), std::min(width, text.size()));
}

// A record as the disc has them: fields filled out with spaces, a size of
// six digits, the long description of the given length.
CatalogRecord MakeRecord(size_t long_length) {
  CatalogRecord record;
  Fill(record, 0, 8, "FMGR21");
  Fill(record, 8, 8, "11/01/94");
  const double size = 654123.0;
  std::memcpy(record.bytes.data() + 16, &size, sizeof size);
  Fill(record, 24, 30, "Joe Sysop");
  Fill(record, 54, 50, "File Manager 2.1");
  Fill(record, 104, 46, "DOS file manager and archive viewer");
  Fill(record, 150, 399, kDescription.substr(0, std::min(long_length, kDescription.size())));
  record.bytes[549] = 'Y';
  return record;
}

// The layouts the benchmarks compose with, by argument: the defaults, the
// RBBS-style start, a narrow description column (many continuation lines)
// and the one-line description instead of title and long description.
SettingsRecord Layout(int64_t which) {
  SettingsRecord s;
  if (which == 1) {
    s.LongDescCol = 3;
    s.ContChar.assign(1, ' ');
  } else if (which == 2) {
    s.LongDescCol = 50;
  } else if (which == 3) {
    s.ShortDescCol = 34;
    s.TitleCol = 0;
    s.LongDescCol = 0;
  }
  return s;
}

void BM_ConvertRecord(benchmark::State& state) {
  const CatalogRecord record = MakeRecord(static_cast<size_t>(state.range(0)));
  const SettingsRecord settings;
  EntryTexts texts;
  for (auto _ : state) {
    ConvertRecord(record, settings, texts);
    benchmark::DoNotOptimize(texts.SizeText.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(CatalogRecord::kSize));
}
BENCHMARK(BM_ConvertRecord)->Arg(0)->Arg(72)->Arg(399);

// The composer may add the flag to its texts, so each iteration starts from
// a copy of the converted texts (an assignment into buffers that keep their
// capacity, as the list writer's conversion does).
void BM_ComposeListingEntry(benchmark::State& state) {
  const SettingsRecord settings = Layout(state.range(0));
  EntryTexts converted;
  ConvertRecord(MakeRecord(399), settings, converted);
  EntryTexts texts;
  ListingEntry entry;
  for (auto _ : state) {
    texts = converted;
    model::ComposeListingEntry(texts, settings, entry);
    benchmark::DoNotOptimize(entry.MainLine.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeListingEntry)->ArgName("layout")->DenseRange(0, 3);

// What the model does for each listed record.
void BM_ConvertAndCompose(benchmark::State& state) {
  const CatalogRecord record = MakeRecord(static_cast<size_t>(state.range(0)));
  const SettingsRecord settings;
  EntryTexts texts;
  ListingEntry entry;
  for (auto _ : state) {
    ConvertRecord(record, settings, texts);
    model::ComposeListingEntry(texts, settings, entry);
    benchmark::DoNotOptimize(entry.MainLine.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(CatalogRecord::kSize));
}
BENCHMARK(BM_ConvertAndCompose)->Arg(72)->Arg(399);

// The writers' own way: a record's list entry, then its report block, laid
// out straight from the record, and a flag of a megabyte in front of the
// long description (layout 4), of which only the shown part is copied.
void BM_ListEntryLines(benchmark::State& state) {
  SettingsRecord settings = Layout(state.range(0) == 4 ? 0 : state.range(0));
  if (state.range(0) == 4) {
    settings.TitleCol = 0;
    settings.FlagText.assign(1 << 20, 'F');
  }
  const CatalogRecord record = MakeRecord(399);
  ListEntryLines entry(settings);
  LineBlock lines;
  for (auto _ : state) {
    lines.Clear();
    entry.ComposeListingEntry(record, lines);
    benchmark::DoNotOptimize(lines.bytes().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListEntryLines)->ArgName("layout")->DenseRange(0, 4);

void BM_ReportBlockLines(benchmark::State& state) {
  const CatalogRecord record = MakeRecord(static_cast<size_t>(state.range(0)));
  ReportBlockLines block;
  LineBlock lines;
  for (auto _ : state) {
    lines.Clear();
    block.Append(record, lines);
    benchmark::DoNotOptimize(lines.bytes().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportBlockLines)->Arg(72)->Arg(399);

}  // namespace
}  // namespace zambbs

BENCHMARK_MAIN();
