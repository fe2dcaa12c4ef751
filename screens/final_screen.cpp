// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/final_screen.h"

#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "console/text_rules.h"
#include "listing/status_line.h"
#include "screens/banner.h"
#include "screens/key_loop.h"

namespace zambbs {
namespace {

constexpr std::string_view kTitle = "FINAL OUTPUT OPTIONS SCREEN:";
constexpr std::string_view kOutDirLabel = "F - Drive/Directory to write file lists to:         ";
constexpr std::string_view kPromptLine1 =
    "Press 'A' - 'H' above to change these options, 'Q' to quit without";
constexpr std::string_view kPromptLine2 = "creating any lists, or ENTER to create listings...";

// The prompt stands where the status line will be.
constexpr int kPromptRow = kStatusRow;

std::string_view YesNo(int16_t flag) { return IsOn(flag) ? "Y" : "N"; }

void StoreYesNo(const std::string& input, int16_t& flag) {
  if (input == "Y") flag = 1;
  if (input == "N") flag = 0;
}

// Every option is stored upper-cased, with no check against the file system:
// a wrong drive or directory shows only when the lists are written. No input
// is refused.
bool StoreOptionInput(char key, const std::string& typed, SettingsRecord& s) {
  const std::string input = UpperAscii(typed);
  switch (key) {
    case 'A':
      s.ListExt = input;
      break;
    case 'B':
      StoreYesNo(input, s.BlankBetween);
      break;
    case 'C':
      s.ArchiveExt = input;
      break;
    case 'D':
      s.CdDrive = input.substr(0, 1) + ":";
      break;
    case 'E':
      StoreYesNo(input, s.NewOnly);
      break;
    case 'F':
      s.OutDir = input;
      break;
    case 'G':
      s.FlagText = input;
      break;
    case 'H':
      s.MakeAllFiles = input == "Y" ? 1 : 0;
      break;
    default:
      break;
  }
  return true;
}

// The generation's status line uses the prompt's first row, so both prompt
// rows are blanked before it starts. The second run of blanks does not fit
// behind the first and therefore lands on the row below.
void BlankPromptRows(Console& console) {
  const std::string blanks(78, ' ');
  console.PlaceCursor(kPromptRow, 1);
  WriteTextItem(console.channel(), blanks);
  WriteTextItem(console.channel(), blanks);
  console.Present();
}

}  // namespace

void DrawFinalOptionsScreen(Console& console, const SettingsRecord& s) {
  console.ClearScreen();
  WriteBanner(console);
  console.PlaceCursor(4, 1);
  console.WriteCentredLine(kTitle);
  console.PlaceCursor(6, 1);

  TextChannel& out = console.channel();
  auto row = [&out](std::string_view print_template, std::string_view value) {
    WriteWithTemplate(out, print_template, {value}, LineEnd::kYes);
  };
  row("A - Extention for BBS file lists:                   \\ \\", s.ListExt);
  row("B - Blank space between multiple line descriptions: \\\\", YesNo(s.BlankBetween));
  row("C - Archive extention to add to filename:           \\ \\", s.ArchiveExt);
  row("D - CD-ROM drive letter (IMPORTANT):                \\ \\", s.CdDrive);
  row("E - List only NEW/UPDATED files:                    \\\\", YesNo(s.NewOnly));
  // The directory is shown whole, as a print item of its own: one too long
  // for the rest of the row starts on the next row and pushes G and H down.
  WriteTextItem(out, kOutDirLabel);
  WriteTextItem(out, s.OutDir);
  EndLine(out);
  row("G - 'ZAM' flag to add to description if needed:     \\   \\", s.FlagText);
  row("H - Create ALLFILES listings, BBS and text format:  \\\\", YesNo(s.MakeAllFiles));

  console.PlaceCursor(kPromptRow, 1);
  console.WriteCentredLine(kPromptLine1);
  console.WriteCentredLine(kPromptLine2);
  console.Present();
}

Result<ScreenExit> RunFinalOptionsScreen(Console& console, SettingsRecord& settings) {
  // The input row is the key's code minus 59, row 6 for A; 25 blanks with no
  // line end (columns 52 to 76) go over the old value.
  static constexpr ScreenKeys kKeys{
      .last_letter = 'H',
      .first_row = 6,
      .input_col = 52,
      .field_blanks = "                         ",
      .blanks_end_line = false,
      .draw = [](Console& c, SettingsRecord& s) { DrawFinalOptionsScreen(c, s); },
      .store = StoreOptionInput,
      .before_enter = BlankPromptRows};
  return RunScreenKeys(console, settings, kKeys);
}

}  // namespace zambbs
