#pragma once
// Disc images made at test time from a folder, by xorriso, and the raw
// .bin/.cue pair made from such an image.

#include <filesystem>
#include <string>

namespace zambbs::testing {

enum class ImageNames {
  kIso9660Level1,  // upper-case 8.3 names with ";1", nothing else
  kJoliet,         // Joliet names beside the ISO 9660 ones
  kRockRidge,      // Rock Ridge names beside the ISO 9660 ones
};

// Makes image from the files below source; throws when xorriso fails.
void MakeIsoImage(const std::filesystem::path& source, const std::filesystem::path& image,
                  ImageNames names);

// Makes the raw Mode 1 image bin and its cue sheet cue from iso; throws on
// failure.
void MakeBinCue(const std::filesystem::path& iso, const std::filesystem::path& bin,
                const std::filesystem::path& cue);

}  // namespace zambbs::testing
