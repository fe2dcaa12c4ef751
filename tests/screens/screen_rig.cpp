// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screens/screen_rig.h"

#include <gtest/gtest.h>

namespace zambbs::testing {

// Feeds scripted keys to a screen's key loop on fake hardware and records what the screen held
// along the way. ScreenRig's constructor points the clock and the terminal at one console's
// screen, so a sleep stores a copy of it before the fake clock acts, and a key request logs the
// cursor's place. ExpectKeyTable builds on this to compare settings, beeps and slept time.
void SnapshotClock::SleepTicks(uint32_t ticks) {
  if (watched != nullptr) snapshots.push_back(*watched);
  FakeClock::SleepTicks(ticks);
}

Result<std::string> MarkingTerminal::NextKey(int timeout_ms) {
  if (marked != nullptr) {
    const int row = marked->CursorRow();
    waits.push_back({row, marked->CursorCol(), marked->RowText(row)});
  }
  Result<std::string> key = FakeTerminal::NextKey(timeout_ms);
  // The mark goes in only after the key is in hand, so a later redraw of that cell wipes it and
  // MarkSurvived turns false.
  if (key && marked != nullptr && !mark_key.empty() && key.value() == mark_key) {
    const int row = marked->CursorRow();
    const int col = marked->CursorCol();
    marked->SetCursor(mark_row, Screen::kCols);
    marked->PutByte(static_cast<uint8_t>(kMark));
    marked->SetCursor(row, col);
  }
  return key;
}

ScreenRig::ScreenRig() {
  clock.watched = &console.screen();
  terminal.marked = &console.screen();
}

bool ScreenRig::MarkSurvived() const {
  return console.screen().CellAt(terminal.mark_row, Screen::kCols).ch ==
         static_cast<uint8_t>(MarkingTerminal::kMark);
}

void ExpectKeyTable(ScreenRun run, std::span<const KeyCase> cases) {
  for (const KeyCase& c : cases) {
    ScreenRig rig;
    SettingsRecord settings;
    c.start(settings);
    // Copied after start has run, so expect has to describe only what the keys change.
    SettingsRecord expected = settings;
    c.expect(expected);
    rig.terminal.TypeKeys(c.keys);
    rig.terminal.TypeKeys("Q");
    Result<ScreenExit> exit = run(rig.console, settings);
    ASSERT_TRUE(exit.ok()) << c.name;
    EXPECT_EQ(exit.value(), ScreenExit::kQuit) << c.name;
    EXPECT_EQ(settings, expected) << c.name;
    EXPECT_EQ(rig.terminal.beeps, c.beeps) << c.name;
    EXPECT_EQ(rig.clock.slept, 0u) << c.name;
  }
}

std::string Row(std::string_view text) {
  std::string row(text);
  // Longer text is returned uncut.
  if (row.size() < static_cast<size_t>(Screen::kCols)) row.resize(Screen::kCols, ' ');
  return row;
}

std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

}  // namespace zambbs::testing
