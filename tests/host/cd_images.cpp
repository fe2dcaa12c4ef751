// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/host/cd_images.h"

#include <cstdlib>
#include <stdexcept>

#include "tools/sample_disc/nrg_image.h"
#include "tools/sample_disc/raw_image.h"

namespace zambbs::testing {

namespace {

// Makes a path one literal shell word, so spaces and $ are not interpreted. A quote inside closes
// the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

void MakeIsoImage(const std::filesystem::path& source, const std::filesystem::path& image,
                  ImageNames names, const std::string& commands) {
  std::string options;
  // Every case sets both extensions, so the names in the image don't depend on xorriso's defaults.
  switch (names) {
    case ImageNames::kIso9660Level1:
      options = "-rockridge off -joliet off -compliance iso_9660_level=1";
      break;
    case ImageNames::kJoliet:
      options = "-rockridge off -joliet on";
      break;
    case ImageNames::kRockRidge:
      options = "-rockridge on -joliet off";
      break;
    case ImageNames::kJolietRockRidge:
      options = "-rockridge on -joliet on";
      break;
  }
  std::filesystem::create_directories(image.parent_path());
  // A missing image is no error here, so a first build and a rebuild both start without a file.
  std::filesystem::remove(image);
  // commands goes in unquoted so that the shell splits it into arguments; it follows -map because
  // it works on files already mapped.
  const std::string command = "xorriso -outdev " + Quoted(image) + " " + options + " -map " +
                              Quoted(source) + " / " + commands + " >/dev/null 2>&1";
  // A shell that can't find xorriso also gives nonzero. The output is discarded, so the exception
  // carries the command for rerunning by hand.
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("xorriso failed (apt-get install xorriso): " + command);
  }
}

void MakeBinCue(const std::filesystem::path& iso, const std::filesystem::path& bin,
                const std::filesystem::path& cue, bool mode2) {
  const std::string error = sample_disc::WriteRawImage(
      iso, bin, cue, mode2 ? sample_disc::RawMode::kMode2Form1 : sample_disc::RawMode::kMode1);
  // The writer reports failure as text, and an empty string means success.
  if (!error.empty()) throw std::runtime_error(error);
}

void MakeNrg(const std::filesystem::path& iso, const std::filesystem::path& nrg, bool raw) {
  const std::string error = sample_disc::WriteNrgImage(
      iso, nrg, raw ? sample_disc::NrgSectors::kRaw : sample_disc::NrgSectors::kData);
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace zambbs::testing
