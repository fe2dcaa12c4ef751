// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// All user settings of a run. The record lives here, beside the entry
// layout and the list writers that read it; the settings file itself is the
// run's (run/settings_file.h). The record enforces no ranges: what loading,
// importing and the screens store is what the rest of the run uses.

#include <cstdint>
#include <string>

namespace zambbs {

struct SettingsRecord {
  std::string ListExt = "BBS";
  std::string ContChar = "|";
  int16_t BlankBetween = 1;
  int16_t NameCol = 1;
  int16_t SizeCol = 21;
  int16_t DateCol = 31;
  int16_t ShortDescCol = 0;
  int16_t TitleCol = 34;
  int16_t LongDescCol = 34;
  std::string SizeJust = "R";
  std::string DateJust = "R";
  std::string ArchiveExt = "ZIP";
  std::string CdDrive = "D:";
  int16_t NewOnly = 0;
  std::string OutDir = "C:\\TEMP";
  std::string FlagText = "<ZAM>";
  int16_t MakeAllFiles = 1;
  int16_t RightMargin = 79;

  bool operator==(const SettingsRecord&) const = default;
};

// The ten layout fields back to their defaults.
void ResetLayout(SettingsRecord& settings);
// The eight output-option fields back to their defaults.
void ResetOutputOptions(SettingsRecord& settings);

// The one-line description shares the main line with the title and takes the
// place of the long description, so choosing it hides both: TitleCol and
// LongDescCol become 0.
void HideTitleAndLongDesc(SettingsRecord& settings);

// While ShortDescCol is positive, TitleCol and LongDescCol are hidden. The
// layout screen settles every layout so before it composes the sample, and the
// list composition relies on it.
void SettleLayout(SettingsRecord& settings);

// A flag field is on only when it holds exactly 1.
inline bool IsOn(int16_t flag) { return flag == 1; }

}  // namespace zambbs
