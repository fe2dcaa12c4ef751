#pragma once
// Catalogue records built field by field, and a small disc on a temp folder:
// drive D: holds BBSVEND with the catalogues, drive C: holds the output
// folder TEMP. The writers run on the real POSIX file system and a console
// on fakes.

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "host/posix_file_system.h"
#include "listing/catalog.h"
#include "listing/category_table.h"
#include "listing/settings_record.h"
#include "tests/fakes/fake_terminal.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs::testing {

// The fields of one record as texts; each is space-filled (or cut) to its
// width when the record is built, unless it is given at its full width.
struct RecordFields {
  std::string name = "QBBLZM35";
  std::string date = "11/01/94";
  double size = 654123;
  std::string submitter = "Quinn Barlow";
  std::string title = "QuibbleZOOM VERSION 3.5";
  std::string short_desc = "QuibbleZOOM is the ONE utility program!";
  std::string long_desc = "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!";
  char new_flag = 'N';
};

CatalogRecord MakeRecord(const RecordFields& fields);
std::string RecordBytes(const RecordFields& fields);
std::string RecordsBytes(const std::vector<RecordFields>& specs);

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
