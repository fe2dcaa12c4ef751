// SPDX-License-Identifier: GPL-3.0-or-later
// Input: the bytes of a foreign layout file. The import either takes the
// file (every non-flag field from it, each flag 0, 1 or as it was) or gives
// the beep, the two lines and every default.

#include <string>

#include "console/console.h"
#include "listing/settings_record.h"
#include "run/foreign_layout.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fuzz/fuzz_console.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/listing_checks.h"

namespace zambbs::fuzz {

using testing::MemoryFileSystem;

namespace {

constexpr const char* kPath = "C:\\KVEX\\LAYOUT.CFG";

struct Imported {
  SettingsRecord settings;
  int beeps = 0;
  bool lines_shown = false;
};

bool ScreenHolds(const Screen& screen, std::string_view text) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

Imported ImportFrom(const std::string& bytes, SettingsRecord start) {
  MemoryFileSystem files;
  files.SetFile(kPath, bytes);
  FuzzTerminal terminal;
  FuzzClock clock(0);
  Console console(terminal, clock);
  console.SetColours(6, 0, 0);
  console.ClearScreen();
  console.PlaceCursor(16, 1);
  ImportForeignLayout(console, files, start, kPath);
  FUZZ_CHECK(console.screen().CursorRow() >= 1 && console.screen().CursorRow() <= Screen::kRows &&
                 console.screen().CursorCol() >= 1 && console.screen().CursorCol() <= Screen::kCols,
             "cursor off the screen");
  Imported result;
  result.settings = start;
  result.beeps = terminal.beeps;
  result.lines_shown = ScreenHolds(console.screen(), "Either the path given is incorrect") &&
                       ScreenHolds(console.screen(), "Resetting defaults ... ");
  return result;
}

// A flag after a good import: set by a Y or N item, or left as it was.
bool FlagFromImport(int16_t flag, int16_t before) {
  return flag == 0 || flag == 1 || flag == before;
}

}  // namespace

int ImportTarget(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const SettingsRecord defaults;
  const SettingsRecord other = NonDefaultSettings();
  const Imported a = ImportFrom(bytes, defaults);
  const Imported b = ImportFrom(bytes, other);

  FUZZ_CHECK(a.beeps <= 1 && a.beeps == b.beeps, "beeps differ with the starting settings");
  if (a.beeps == 1) {
    FUZZ_CHECK(a.settings == defaults && b.settings == defaults,
               "a failed import left a non-default field; " + ShowSettings(b.settings));
    FUZZ_CHECK(a.lines_shown && b.lines_shown, "a failed import did not show its two lines");
    return 0;
  }
  FUZZ_CHECK(!a.lines_shown, "the fault lines after a good import");
  // Every field but the three flags comes from the file, whatever the start.
  SettingsRecord a_fields = a.settings;
  SettingsRecord b_fields = b.settings;
  for (SettingsRecord* s : {&a_fields, &b_fields})
    s->BlankBetween = s->NewOnly = s->MakeAllFiles = 0;
  FUZZ_CHECK(a_fields == b_fields,
             "a good import kept a starting value; " + ShowSettings(b.settings));
  FUZZ_CHECK(FlagFromImport(a.settings.BlankBetween, defaults.BlankBetween) &&
                 FlagFromImport(a.settings.NewOnly, defaults.NewOnly) &&
                 FlagFromImport(a.settings.MakeAllFiles, defaults.MakeAllFiles) &&
                 FlagFromImport(b.settings.BlankBetween, other.BlankBetween) &&
                 FlagFromImport(b.settings.NewOnly, other.NewOnly) &&
                 FlagFromImport(b.settings.MakeAllFiles, other.MakeAllFiles),
             "a flag neither imported nor kept; " + ShowSettings(b.settings));
  return 0;
}

}  // namespace zambbs::fuzz
