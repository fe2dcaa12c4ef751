// SPDX-License-Identifier: GPL-3.0-or-later
// Keys that are neither ENTER, Q nor a letter of the screen are passed over
// by both configuration screens: nothing sounds, nothing is stored and the
// screen is not drawn again.

#include <gtest/gtest.h>

#include <string>

#include "base/result.h"
#include "listing/settings_record.h"
#include "screens/final_screen.h"
#include "screens/layout_screen.h"
#include "tests/screens/screen_rig.h"

namespace zambbs::testing {
namespace {

struct ScreenUnderTest {
  const char* name;
  Result<ScreenExit> (*run)(Console&, SettingsRecord&);
  // The first letter after the screen's own, in lower case.
  char letter_past;
  // A row that a redraw clears.
  int mark_row;
};

TEST(IgnoredKeys, OtherKeysCauseNoRedrawOnEitherScreen) {
  const ScreenUnderTest screens[] = {
      {"layout", RunColumnLayoutScreen, 'k', 3},
      {"final", RunFinalOptionsScreen, 'i', 5},
  };
  struct Ignored {
    const char* name;
    std::string key;
  };
  for (const ScreenUnderTest& screen : screens) {
    const Ignored ignored[] = {
        {"digit", "1"},
        {"other digit", "7"},
        {"Esc", "\x1b"},
        {"letter past the screen's", std::string(1, screen.letter_past)},
        {"up arrow", std::string("\0H", 2)},
        {"F1", std::string("\0;", 2)},
        {"extended key with scan code of A", std::string("\0A", 2)},
    };
    for (const Ignored& i : ignored) {
      ScreenRig rig;
      SettingsRecord settings;
      rig.terminal.keys.push_back(i.key);
      rig.terminal.TypeKeys("Q");
      rig.terminal.mark_key = i.key;
      rig.terminal.mark_row = screen.mark_row;
      ASSERT_TRUE(screen.run(rig.console, settings).ok()) << screen.name << ": " << i.name;
      EXPECT_TRUE(rig.MarkSurvived()) << screen.name << ": " << i.name;
      EXPECT_EQ(rig.terminal.beeps, 0) << screen.name << ": " << i.name;
      EXPECT_EQ(settings, SettingsRecord()) << screen.name << ": " << i.name;
    }
  }
}

}  // namespace
}  // namespace zambbs::testing
