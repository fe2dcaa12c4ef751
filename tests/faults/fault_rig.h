// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder laid out as the program finds its host: drives/D/BBSVEND holds
// the sample disc's catalogues, drives/C/TEMP is the default output folder,
// and ZAMBBS.DAT, when a test puts one there, sits in the folder itself.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/temp_dir.h"

namespace zambbs::testing {

inline constexpr const char* kOutDir = "drives/C/TEMP";
inline constexpr const char* kDiscDir = "drives/D/BBSVEND";
inline constexpr const char* kSettingsName = "ZAMBBS.DAT";
inline constexpr int kCategories = 39;

// Writes a sample disc of records_per_category records into drives/D and
// makes the empty output folder.
void LayDisc(const TempDir& work, int records_per_category);

// The DirCode of category 1 to 39, in the order the lists are written.
std::string DirCode(int category);
// The category's list file below the work folder, with the default
// extension, and its DOS name as the program shows it.
std::string ListFile(int category);
std::string ListDosPath(int category);
std::string CatalogFile(int category);

// The settings file of the defaults with some lines (numbered from 1)
// replaced, each line ended by CR LF.
std::string SettingsText(std::initializer_list<std::pair<int, std::string>> changed = {});

// The names in a folder, sorted, hidden ones included, so that a temporary
// file left behind shows.
std::vector<std::string> FolderNames(const TempDir& work, const std::string& relative);

// The line of a fault report that says what a DOS path is on the host:
// "zambbs: <dos> is <work>/<relative><rest>", rest such as ", which does not
// exist".
std::string OnHostLine(const TempDir& work, const std::string& dos, const std::string& relative,
                       const std::string& rest = "");

// Takes every write bit away: the host refuses such a file or folder even
// to root.
void TakeWriteBits(const TempDir& work, const std::string& relative);

}  // namespace zambbs::testing
