// SPDX-License-Identifier: GPL-3.0-or-later
// Input: a start byte (fuzzed or default settings, where the clock starts),
// then keys. The column layout screen runs on them and, after ENTER, the
// final output options screen; the keys end in "Input past end of file".

#include <string>

#include "console/console.h"
#include "listing/list_entry_lines.h"
#include "listing/settings_record.h"
#include "screens/final_screen.h"
#include "screens/layout_screen.h"
#include "tests/fuzz/fuzz_console.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/listing_checks.h"
#include "tests/models/entry_model.h"

namespace zambbs::fuzz {
namespace {

constexpr uint8_t kNormalAttribute = 6;  // 6 on 0

bool SameOutputOptions(const SettingsRecord& a, const SettingsRecord& b) {
  return a.ListExt == b.ListExt && a.BlankBetween == b.BlankBetween &&
         a.ArchiveExt == b.ArchiveExt && a.CdDrive == b.CdDrive && a.NewOnly == b.NewOnly &&
         a.OutDir == b.OutDir && a.FlagText == b.FlagText && a.MakeAllFiles == b.MakeAllFiles;
}

bool SameLayout(const SettingsRecord& a, const SettingsRecord& b) {
  return a.ContChar == b.ContChar && a.NameCol == b.NameCol && a.SizeCol == b.SizeCol &&
         a.DateCol == b.DateCol && a.ShortDescCol == b.ShortDescCol && a.TitleCol == b.TitleCol &&
         a.LongDescCol == b.LongDescCol && a.SizeJust == b.SizeJust && a.DateJust == b.DateJust &&
         a.RightMargin == b.RightMargin;
}

void CheckExit(const Result<ScreenExit>& exit, const char* screen) {
  if (exit.ok()) return;
  FUZZ_CHECK(exit.fault().kind == FaultKind::kInputPastEnd,
             std::string(screen) + " ended with the fault " + exit.fault().message());
}

// Every screen is drawn from a clear in 6 on 0, and the red error line is
// always followed by such a draw, so at any exit every cell is 6 on 0.
void CheckScreen(const Console& console, const SettingsRecord& s) {
  const Screen& screen = console.screen();
  FUZZ_CHECK(
      screen.CursorRow() >= 1 && screen.CursorRow() <= Screen::kRows && screen.CursorCol() >= 1 &&
          screen.CursorCol() <= Screen::kCols,
      "cursor at " + std::to_string(screen.CursorRow()) + "," + std::to_string(screen.CursorCol()));
  FUZZ_CHECK(screen.Attribute() == kNormalAttribute, "current colours not 6 on 0");
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      FUZZ_CHECK(screen.AttrAt(row, col) == kNormalAttribute,
                 "attribute " + std::to_string(screen.AttrAt(row, col)) + " at " +
                     std::to_string(row) + "," + std::to_string(col) + "; " + ShowSettings(s));
    }
  }
}

// The layout that leaves the layout screen has passed its overlap check on
// the last draw, and that draw already made the one-line description
// exclusive: checking it again changes nothing.
void CheckLayoutPassed(const SettingsRecord& s) {
  SettingsRecord again = s;
  SettleLayout(again);
  ListingEntry entry;
  FUZZ_CHECK(ComposeSampleEntry(again, entry),
             "a layout left the screen failing the check; " + ShowSettings(s));
  ListingEntry model_entry;
  FUZZ_CHECK(
      model::ComposeSampleEntry(again, model_entry) && model_entry.MainLine == entry.MainLine,
      "the model's sample differs from the screen's; " + ShowSettings(s));
  FUZZ_CHECK(again == s, "the check changed a layout that had passed it; " + ShowSettings(s));
  FUZZ_CHECK(s.ShortDescCol <= 0 || (s.TitleCol <= 0 && s.LongDescCol <= 0),
             "the one-line description beside the title or long description; " + ShowSettings(s));
}

}  // namespace

int ScreensTarget(const uint8_t* data, size_t size) {
  ByteSource source(data, size);
  const uint8_t start = source.Byte();
  SettingsRecord settings = (start & 1) != 0 ? SettingsFromBytes(source) : SettingsRecord{};
  // Some runs start just before midnight, so that the error line's pause
  // crosses the clock's restart.
  const uint32_t ticks =
      (start & 2) != 0 ? TickClock::kTicksPerDay - 1 - source.Byte() : uint32_t{source.Word()} * 24;
  FuzzTerminal terminal;
  terminal.TypeKeys(source.Rest());
  FuzzClock clock(ticks);
  Console console(terminal, clock);
  console.SetColours(6, 0, 0);
  console.ClearScreen();

  const SettingsRecord before = settings;
  Result<ScreenExit> layout = RunColumnLayoutScreen(console, settings);
  CheckExit(layout, "the column layout screen");
  FUZZ_CHECK(SameOutputOptions(before, settings), "the layout screen changed an output option");
  CheckLayoutPassed(settings);
  CheckScreen(console, settings);
  if (!layout.ok() || layout.value() != ScreenExit::kEnter) return 0;

  const SettingsRecord laid_out = settings;
  Result<ScreenExit> final_exit = RunFinalOptionsScreen(console, settings);
  CheckExit(final_exit, "the final output options screen");
  FUZZ_CHECK(SameLayout(laid_out, settings), "the final screen changed a layout setting");
  CheckScreen(console, settings);
  if (final_exit.ok() && final_exit.value() == ScreenExit::kEnter) {
    for (int row : {15, 16}) {
      FUZZ_CHECK(console.screen().RowText(row).substr(0, 78) == std::string(78, ' '),
                 "row " + std::to_string(row) + " not blanked after ENTER");
    }
  }
  return 0;
}

}  // namespace zambbs::fuzz
