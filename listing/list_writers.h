// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's main job: the 39 category lists, then the ALLFILES listings.

#include "base/file_system.h"
#include "base/result.h"
#include "base/run_tally.h"
#include "console/console.h"
#include "listing/category_table.h"
#include "listing/settings_record.h"

namespace zambbs {

// OutDir + "\" + DirCode + "." + ListExt
std::string CategoryListPath(const SettingsRecord& settings, const Category& category);

// For each category in table order: status line on row 15, the list file,
// one entry per listed record. Then every file is flushed to disk. A fault
// ends the pass at once; the lists finished before stay complete. Each list
// closed whole is counted in tally, with its entries, when one is given.
Status WriteCategoryLists(Console& console, FileSystem& files, const SettingsRecord& settings,
                          const CategoryTable& table, RunTally* tally = nullptr);

// ALLFILES.<ListExt> (the 39 lists joined byte for byte) and the text report
// ALLFILES.LST, behind one status line on row 15; then the flush. Each file
// written whole is named in tally, when one is given.
Status WriteAllFilesListings(Console& console, FileSystem& files, const SettingsRecord& settings,
                             const CategoryTable& table, RunTally* tally = nullptr);

}  // namespace zambbs
