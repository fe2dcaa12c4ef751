// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/run/run_rig.h"

#include "run/settings_file.h"
#include "tests/fakes/catalog_records.h"

namespace zambbs {

// Helpers for the run tests: a readable print of a settings record for failed comparisons, a small
// fixture disc, and builders for the screen rows and CR LF texts that tests expect.
void PrintTo(const SettingsRecord& settings, std::ostream* out) {
  // The settings file shows every field in order, with blanks visible
  // between the markers.
  std::string text = SettingsFileText(settings);
  *out << "\n";
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    *out << "  [" << text.substr(start, end - start) << "]\n";
    // Steps over both bytes of the CR LF.
    start = end + 2;
  }
}

}  // namespace zambbs

namespace zambbs::testing {

void MakeFixtureDisc(const TempDir& dir) {
  RecordFields first;
  first.name = "ABCDEF35";
  first.submitter = "A. Submitter";
  first.title = "Sample Program v1.0";
  first.short_desc = "A sample program";
  first.long_desc = "A sample program that does what sample programs do.";
  first.new_flag = 'Y';
  // Shares the first record's submitter and descriptions; only the four fields set below differ.
  // It goes into Business.CAT alone.
  RecordFields second = first;
  second.name = "GAMEZ";
  second.size = 1200;
  second.title = "Gamez";
  second.new_flag = ' ';
  dir.WriteFile("drives/D/BBSVEND/ZAM_iles.CAT", RecordBytes(first));
  dir.WriteFile("drives/D/BBSVEND/Business.CAT", RecordBytes(first) + RecordBytes(second));
  dir.MakeDir("drives/C/TEMP");
}

std::string Row(std::string_view text) {
  std::string row(text);
  // Also cuts a text longer than 80 characters, so an expected row must fit.
  row.resize(80, ' ');
  return row;
}

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace zambbs::testing
