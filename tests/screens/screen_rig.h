// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A console on fakes for screen tests, with two extra eyes: the clock keeps a
// copy of the screen whenever something pauses on it (so a test sees what
// stood there during a pause), and the terminal can mark the screen when it
// hands out one chosen key (so a test sees whether anything redrew it after).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "console/console.h"
#include "console/screen.h"
#include "listing/settings_record.h"
#include "screens/screen_exit.h"
#include "tests/fakes/fake_terminal.h"

namespace zambbs::testing {

class SnapshotClock : public FakeClock {
 public:
  void SleepTicks(uint32_t ticks) override;
  const Screen* watched = nullptr;
  std::vector<Screen> snapshots;
};

// Where the cursor stood, and the text of its row, when a key was asked for.
struct KeyWait {
  int row = 0;
  int col = 0;
  std::string row_text;
};

class MarkingTerminal : public FakeTerminal {
 public:
  static constexpr char kMark = '@';
  // Logs a KeyWait, then puts kMark into column 80 of mark_row when
  // mark_key is handed out.
  Result<std::string> NextKey(int timeout_ms) override;
  std::vector<KeyWait> waits;
  Screen* marked = nullptr;
  std::string mark_key;
  int mark_row = 3;
};

struct ScreenRig {
  ScreenRig();
  bool MarkSurvived() const;

  MarkingTerminal terminal;
  SnapshotClock clock;
  Console console{terminal, clock};
};

// One row of a screen's table of keys: the keys are typed on the settings
// that start makes, then Q; the screen must then leave by Q with the
// settings that expect makes of the starting ones, after this many beeps.
struct KeyCase {
  const char* name;
  const char* keys;
  void (*start)(SettingsRecord&);
  void (*expect)(SettingsRecord&);
  int beeps = 0;
};

// A screen's key loop, as RunColumnLayoutScreen and RunFinalOptionsScreen.
using ScreenRun = Result<ScreenExit> (*)(Console&, SettingsRecord&);

// Runs each case on a rig of its own. None of them may fail a check that
// pauses, so the clock never moves.
void ExpectKeyTable(ScreenRun run, std::span<const KeyCase> cases);

// The settings as they are: a start or an expect that changes nothing.
inline void Unchanged(SettingsRecord&) {}

// The text padded with blanks to a whole 80-column row.
std::string Row(std::string_view text);
std::string Blanks(int count);

}  // namespace zambbs::testing
