// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Disc images made at test time from a folder, by xorriso, and the raw
// .bin/.cue pair and the Nero image made from such an image.

#include <filesystem>
#include <string>

namespace zambbs::testing {

enum class ImageNames {
  kIso9660Level1,    // upper-case 8.3 names with ";1", nothing else
  kJoliet,           // Joliet names beside the ISO 9660 ones
  kRockRidge,        // Rock Ridge names beside the ISO 9660 ones
  kJolietRockRidge,  // both
};

// Makes image from the files below source; throws when xorriso fails.
// commands are xorriso commands run on the image's files before it is
// written (such as "-find /A/B -exec sort_weight 10 --", which puts the
// extent of /A/B first).
void MakeIsoImage(const std::filesystem::path& source, const std::filesystem::path& image,
                  ImageNames names, const std::string& commands = "");

// Makes the raw Mode 1 image bin (Mode 2 Form 1 with mode2) and its cue
// sheet cue from iso; throws on failure.
void MakeBinCue(const std::filesystem::path& iso, const std::filesystem::path& bin,
                const std::filesystem::path& cue, bool mode2 = false);

// Makes the Nero image nrg of one Mode 1 track from iso, of raw sectors or
// of 2048-byte ones; throws on failure.
void MakeNrg(const std::filesystem::path& iso, const std::filesystem::path& nrg, bool raw = true);

}  // namespace zambbs::testing
