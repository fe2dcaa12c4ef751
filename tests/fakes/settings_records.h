// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings record for tests in which every field differs from its default,
// so that a field lost, swapped or reset on the way shows.

#include "listing/settings_record.h"

namespace zambbs::testing {

// Built in one initialiser: assigning short literals to the strings one by
// one trips a false -Wrestrict of g++ 12. The one-line description is shown,
// so the title and the long description are hidden, as a settled layout has
// them.
inline SettingsRecord EveryFieldChanged() {
  return SettingsRecord{.ListExt = "TXT",
                        .ContChar = "+",
                        .BlankBetween = 0,
                        .NameCol = 5,
                        .SizeCol = 16,
                        .DateCol = 26,
                        .ShortDescCol = 36,
                        .TitleCol = 0,
                        .LongDescCol = 0,
                        .SizeJust = "L",
                        .DateJust = "L",
                        .ArchiveExt = "ARJ",
                        .CdDrive = "F:",
                        .NewOnly = 1,
                        .OutDir = "C:\\BBS",
                        .FlagText = "<NEW>",
                        .MakeAllFiles = 0,
                        .RightMargin = 78};
}

}  // namespace zambbs::testing
