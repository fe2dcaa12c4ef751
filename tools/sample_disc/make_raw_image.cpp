// SPDX-License-Identifier: GPL-3.0-or-later
// make_raw_image <image.iso> <image.bin>
// make_raw_image <image.iso> <image.nrg>
//
// Writes the raw Mode 1 image of an ISO 9660 image and its cue sheet (the
// .bin's name with .cue) beside it, as disc archives keep CD-ROMs; or, for
// a name ending in .nrg, a Nero image of one Mode 1 track.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/sample_disc/nrg_image.h"
#include "tools/sample_disc/raw_image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_raw_image <image.iso> <image.bin|image.nrg>\n");
    return 2;
  }
  const std::filesystem::path out = argv[2];
  std::filesystem::path cue = out;
  cue.replace_extension(".cue");
  const std::string error = out.extension() == ".nrg"
                                ? zambbs::sample_disc::WriteNrgImage(argv[1], out)
                                : zambbs::sample_disc::WriteRawImage(argv[1], out, cue);
  if (!error.empty()) {
    std::fprintf(stderr, "make_raw_image: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
