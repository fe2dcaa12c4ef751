// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/listing/disc_fixture.h"

namespace zambbs::testing {

// Sets up the folders behind drives C: and D: and moves whole files in and out of them for the
// listing tests. Names are joined to the folder unchanged, except that WriteCatalog adds ".CAT".
std::string Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return line;
}

DiscFixture::DiscFixture() {
  // Both folders exist from the start, so a category without a catalogue is a missing file, not a
  // missing folder.
  temp.MakeDir(CatalogFolder());
  temp.MakeDir(OutputFolder());
}

std::string DiscFixture::CatalogFolder() const { return "drives/D/BBSVEND"; }
std::string DiscFixture::OutputFolder() const { return "drives/C/TEMP"; }

void DiscFixture::WriteCatalog(std::string_view dir_code, std::string_view bytes) const {
  temp.WriteFile(CatalogFolder() + "/" + std::string(dir_code) + ".CAT", bytes);
}

std::string DiscFixture::ReadOutput(std::string_view name) const {
  return temp.ReadFile(OutputFolder() + "/" + std::string(name));
}

bool DiscFixture::OutputExists(std::string_view name) const {
  return temp.Exists(OutputFolder() + "/" + std::string(name));
}

void DiscFixture::WriteOutput(std::string_view name, std::string_view bytes) const {
  temp.WriteFile(OutputFolder() + "/" + std::string(name), bytes);
}

}  // namespace zambbs::testing
