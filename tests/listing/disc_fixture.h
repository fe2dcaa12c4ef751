// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small disc on a temp folder: drive D: holds BBSVEND with the catalogues,
// drive C: holds the output folder TEMP. The writers run on the real POSIX
// file system and a console on fakes. The records are built by
// tests/fakes/catalog_records.h.

#include <string>
#include <string_view>

#include "console/console.h"
#include "host/posix_file_system.h"
#include "listing/catalog.h"
#include "listing/category_table.h"
#include "listing/settings_record.h"
#include "tests/fakes/catalog_records.h"
#include "tests/fakes/fake_terminal.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::testing {

// The text followed by CR LF: one line of a written text file.
std::string Line(std::string_view text);

class DiscFixture {
 public:
  DiscFixture();

  // The catalogue file of a category (by DirCode) with these bytes.
  void WriteCatalog(std::string_view dir_code, std::string_view bytes) const;
  // A file of the output folder, C:\TEMP.
  std::string ReadOutput(std::string_view name) const;
  bool OutputExists(std::string_view name) const;
  void WriteOutput(std::string_view name, std::string_view bytes) const;
  std::string CatalogFolder() const;
  std::string OutputFolder() const;

  TempDir temp;
  host::PosixFileSystem files{temp.path()};
  FakeTerminal terminal;
  FakeClock clock;
  Console console{terminal, clock};
  SettingsRecord settings;
  CategoryTable table;
};

}  // namespace zambbs::testing
