// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the run tests share: a temp folder that stands for the current
// directory of the program (with its "drives" folder), the real POSIX file
// system on it behind the recording file system of tests/fakes, and a
// console on a fake terminal.

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "console/console.h"
#include "host/posix_file_system.h"
#include "listing/settings_record.h"
#include "tests/fakes/fake_terminal.h"
#include "tests/fakes/recording_file_system.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs {
// Failures name every field of a record that differs.
void PrintTo(const SettingsRecord& settings, std::ostream* out);
}  // namespace zambbs

namespace zambbs::testing {

struct RunRig {
  // The settings file in the current directory, read back.
  std::string SettingsFile() const { return dir.ReadFile("ZAMBBS.DAT"); }
  std::string RowText(int row) const { return console.screen().RowText(row); }

  TempDir dir;
  host::PosixFileSystem posix{dir.path()};
  RecordingFileSystem files{posix};
  FakeTerminal terminal;
  FakeClock clock;
  Console console{terminal, clock};
};

// A small disc as drive D: (BBSVEND with two catalogues holding records;
// the other catalogues are missing and are made empty when first opened)
// and an empty C:\TEMP for the lists.
void MakeFixtureDisc(const TempDir& dir);

// The text padded with blanks to a whole 80-column row.
std::string Row(std::string_view text);
// Lines joined, each ended by CR LF.
std::string CrLfLines(std::initializer_list<std::string_view> lines);

}  // namespace zambbs::testing
