// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/settings_record.h"

namespace zambbs {

// The defaults live in one place, the member initialisers of the record, so
// the resets copy them from a fresh record instead of repeating them.

void ResetLayout(SettingsRecord& settings) {
  const SettingsRecord defaults;
  settings.ContChar = defaults.ContChar;
  settings.NameCol = defaults.NameCol;
  settings.SizeCol = defaults.SizeCol;
  settings.DateCol = defaults.DateCol;
  settings.ShortDescCol = defaults.ShortDescCol;
  settings.TitleCol = defaults.TitleCol;
  settings.LongDescCol = defaults.LongDescCol;
  settings.SizeJust = defaults.SizeJust;
  settings.DateJust = defaults.DateJust;
  settings.RightMargin = defaults.RightMargin;
}

void ResetOutputOptions(SettingsRecord& settings) {
  const SettingsRecord defaults;
  settings.ListExt = defaults.ListExt;
  settings.BlankBetween = defaults.BlankBetween;
  settings.ArchiveExt = defaults.ArchiveExt;
  settings.CdDrive = defaults.CdDrive;
  settings.NewOnly = defaults.NewOnly;
  settings.OutDir = defaults.OutDir;
  settings.FlagText = defaults.FlagText;
  settings.MakeAllFiles = defaults.MakeAllFiles;
}

void HideTitleAndLongDesc(SettingsRecord& settings) {
  settings.TitleCol = 0;
  settings.LongDescCol = 0;
}

void SettleLayout(SettingsRecord& settings) {
  if (settings.ShortDescCol > 0) HideTitleAndLongDesc(settings);
}

}  // namespace zambbs
