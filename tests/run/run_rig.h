#pragma once
// What the run tests share: a temp folder that stands for the current
// directory of the program (with its "drives" folder), the real POSIX file
// system on it behind a decorator that logs the paths asked for and can force
// faults, and a console on a fake terminal.

#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/file_system.h"
#include "host/posix_file_system.h"
#include "listing/settings_record.h"
#include "tests/fakes/fake_terminal.h"
#include "tests/fakes/temp_dir.h"

namespace zambbs {
// Failures name every field of a record that differs.
void PrintTo(const SettingsRecord& settings, std::ostream* out);
}  // namespace zambbs

namespace zambbs::testing {

class RecordingFileSystem final : public FileSystem {
 public:
  explicit RecordingFileSystem(FileSystem& inner) : inner_(inner) {}

  Result<std::unique_ptr<InputFile>> OpenRead(std::string_view path) override;
  Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view path) override;
  Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode mode) override;
  bool IsPlainFile(std::string_view path) override;
  Status FlushAll() override;

  std::vector<std::string> reads;
  std::vector<std::string> writes;
  // Paths whose OpenRead fails with "File not found", as if the file had
  // gone after the plain-file test.
  std::set<std::string> vanished;

 private:
  FileSystem& inner_;
};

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

// One 550-byte catalogue record, every text filled out with blanks.
struct RecordFields {
  std::string name = "ABCDEF35";
  std::string date = "11/01/94";
  double size = 654123;
  std::string submitter = "A. Submitter";
  std::string title = "Sample Program v1.0";
  std::string short_desc = "A sample program";
  std::string long_desc = "A sample program that does what sample programs do.";
  char new_flag = 'Y';
};
std::string CatalogRecordBytes(const RecordFields& fields);

// A small disc as drive D: (BBSVEND with two catalogues holding records;
// the other catalogues are missing and are made empty when first opened)
// and an empty C:\TEMP for the lists.
void MakeFixtureDisc(const TempDir& dir);

// The text padded with blanks to a whole 80-column row.
std::string Row(std::string_view text);
// Lines joined, each ended by CR LF.
std::string CrLfLines(std::initializer_list<std::string_view> lines);

}  // namespace zambbs::testing
