// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/layout_screen.h"

#include <cassert>
#include <span>
#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "console/text_rules.h"
#include "listing/list_entry_lines.h"
#include "screens/banner.h"
#include "screens/key_loop.h"

namespace zambbs {
namespace {

constexpr std::string_view kSampleHeading = "SAMPLE OUTPUT:";
constexpr std::string_view kRuler =
    "0---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+---8";
constexpr std::string_view kOverlapError =
    "ERROR - Overlapping fields defined.  Restoring defaults...";
constexpr std::string_view kPromptLine1 =
    "Press 'A' - 'J' to change one of the parameters listed above, 'Q' to quit";
constexpr std::string_view kPromptLine2 =
    "the BBS Utility program, or ENTER to start preparing lists!";

// Everything above the sample: colours, banner, the ten setting rows, the
// sample heading and the ruler.
void DrawSettingsPart(Console& console, const SettingsRecord& s) {
  console.SetColours(6, 0, 0);
  console.ClearScreen();
  WriteBanner(console);
  console.PlaceCursor(4, 1);
  TextChannel& out = console.channel();
  auto number_row = [&out](std::string_view print_template, int16_t value) {
    WriteWithTemplate(out, print_template, {value}, LineEnd::kYes);
  };
  auto text_row = [&out](std::string_view print_template, std::string_view value) {
    WriteWithTemplate(out, print_template, {value}, LineEnd::kYes);
  };
  number_row("A - Put filename at column:                  ##", s.NameCol);
  number_row("B - Put file size at column:                 ##", s.SizeCol);
  text_row("C - (L)eft or (R)ight justify size:           \\\\", s.SizeJust);
  number_row("D - Put file date at column:                 ##", s.DateCol);
  text_row("E - (L)eft or (R)ight justify date:           \\\\", s.DateJust);
  number_row("F - Put program title/version at column:     ##", s.TitleCol);
  number_row("G - Put single line description at column:   ##", s.ShortDescCol);
  number_row("H - Put multiple line description at column: ##", s.LongDescCol);
  text_row("I - Character to put on multiple lines:       \\\\", s.ContChar);
  number_row("J - Right margin for descriptions:           ##", s.RightMargin);

  console.PlaceCursor(16, 1);
  WriteTextItem(out, kSampleHeading);
  EndLine(out);
  WriteTextItem(out, kRuler);
  EndLine(out);
}

// The sample rows run on from row 18 unbounded: a long description with many
// continuation lines may reach the bottom of the screen and scroll it. Each
// row goes to the screen by its parts as it is made, so that a long
// continuation character is written from the settings, not copied. False,
// with nothing written, when the overlap check fails.
bool WriteSample(Console& console, const SettingsRecord& settings) {
  TextChannel& out = console.channel();
  return ComposeSampleLines(settings, [&out](std::span<const std::string_view> parts) {
    WriteTextItem(out, parts);
    EndLine(out);
  });
}

// A typed number for a column or the margin. A number outside the 16-bit
// range is refused rather than ending the run: a typing slip on this screen
// must not throw away the session's work.
bool TypedNumber(std::string_view input, int16_t& number) {
  Result<int16_t> rounded = RoundToInt16(ParseNumber(input));
  if (!rounded) return false;
  number = rounded.value();
  return true;
}

bool StoreNumber(std::string_view input, int16_t& field) {
  int16_t number = 0;
  if (!TypedNumber(input, number)) return false;
  field = number;
  return true;
}

void StoreJustification(std::string_view input, std::string& field) {
  std::string upper = UpperAscii(input);
  if (upper == "R" || upper == "L") field = upper;
}

// Stores one typed entry; false when the entry is refused (a number out of
// range), in which case nothing has changed.
bool StoreLayoutInput(char key, const std::string& input, SettingsRecord& s) {
  switch (key) {
    case 'A':
      return StoreNumber(input, s.NameCol);
    case 'B':
      return StoreNumber(input, s.SizeCol);
    case 'D':
      return StoreNumber(input, s.DateCol);
    case 'F':
      return StoreNumber(input, s.TitleCol);
    case 'J':
      return StoreNumber(input, s.RightMargin);
    case 'G': {
      // Whatever the number, also 0: the title and long description go.
      if (!StoreNumber(input, s.ShortDescCol)) return false;
      HideTitleAndLongDesc(s);
      return true;
    }
    case 'H': {
      if (!StoreNumber(input, s.LongDescCol)) return false;
      s.ShortDescCol = 0;
      return true;
    }
    case 'C':
      StoreJustification(input, s.SizeJust);
      return true;
    case 'E':
      StoreJustification(input, s.DateJust);
      return true;
    case 'I':
      s.ContChar = input;
      return true;
    default:
      return true;
  }
}

}  // namespace

void DrawColumnLayoutScreen(Console& console, SettingsRecord& settings) {
  // The layout defaults always pass the overlap check, so at most one failed
  // draw is followed by one that succeeds. The bound keeps a broken default
  // from turning the reset into an endless loop.
  constexpr int kMaxDraws = 2;
  for (int draw = 1; draw <= kMaxDraws; ++draw) {
    DrawSettingsPart(console, settings);
    // The rows above still show the layout as it was; the next draw shows
    // it settled.
    SettleLayout(settings);
    console.PlaceCursor(18, 1);
    if (WriteSample(console, settings)) break;
    console.ShowErrorLine(kOverlapError);
    ResetLayout(settings);
    assert(draw < kMaxDraws && "the default layout must pass the overlap check");
  }
  console.PlaceCursor(22, 1);
  console.WriteCentredLine(kPromptLine1);
  console.WriteCentredLine(kPromptLine2);
  console.Present();
}

Result<ScreenExit> RunColumnLayoutScreen(Console& console, SettingsRecord& settings) {
  // The input row is the key's code minus 61, row 4 for A; two blanks and a
  // line end go over the old value.
  static constexpr ScreenKeys kKeys{.last_letter = 'J',
                                    .first_row = 4,
                                    .input_col = 46,
                                    .field_blanks = "  ",
                                    .blanks_end_line = true,
                                    .draw = DrawColumnLayoutScreen,
                                    .store = StoreLayoutInput};
  return RunScreenKeys(console, settings, kKeys);
}

}  // namespace zambbs
