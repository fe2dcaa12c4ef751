// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/faults/fault_rig.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "listing/category_table.h"
#include "tools/sample_disc/disc_writer.h"

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

// The settings file of the defaults, line by line, written out here rather
// than taken from the program so that the format itself is checked too.
const char* const kDefaultLines[18] = {
    "BBS", "|", " 1 ", " 1 ", " 21 ", " 31 ",     " 0 ",   " 34 ", " 34 ",
    "R",   "R", "ZIP", "D:",  " 0 ",  "C:\\TEMP", "<ZAM>", " 1 ",  " 79 ",
};

}  // namespace

void LayDisc(const TempDir& work, int records_per_category) {
  sample_disc::DiscPlan plan;
  // The catalogues themselves land one level down, in kDiscDir, which has to stay below this
  // folder.
  plan.disc = work.path() / "drives/D";
  plan.records_per_category = records_per_category;
  // WriteDisc reports failure as a non-empty text; throwing it ends the test here instead of
  // letting it run on a partial disc.
  const std::string error = sample_disc::WriteDisc(plan);
  if (!error.empty()) throw std::runtime_error("sample disc: " + error);
  work.MakeDir(kOutDir);
}

// The number is the table index as it stands, so category 1 is entry 1, not entry 0.
std::string DirCode(int category) { return std::string(CategoryTable()[category].DirCode); }

std::string ListFile(int category) {
  return std::string(kOutDir) + "/" + DirCode(category) + ".BBS";
}

// Names the same file as ListFile, so the folder here must change together with kOutDir.
std::string ListDosPath(int category) { return "C:\\TEMP\\" + DirCode(category) + ".BBS"; }

std::string CatalogFile(int category) {
  return std::string(kDiscDir) + "/" + DirCode(category) + ".CAT";
}

std::string SettingsText(std::initializer_list<std::pair<int, std::string>> changed) {
  std::vector<std::string> lines(std::begin(kDefaultLines), std::end(kDefaultLines));
  for (const auto& [number, text] : changed) lines.at(static_cast<size_t>(number - 1)) = text;
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

std::vector<std::string> FolderNames(const TempDir& work, const std::string& relative) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work.path() / relative)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order, and tests compare whole vectors.
  std::sort(names.begin(), names.end());
  return names;
}

void TakeWriteBits(const TempDir& work, const std::string& relative) {
  // With remove, the read and execute bits stay as they were.
  fs::permissions(work.path() / relative,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::string OnHostLine(const TempDir& work, const std::string& dos, const std::string& relative,
                       const std::string& rest) {
  // rest follows the path directly, so it brings its own comma.
  return "zambbs: " + dos + " is " + (work.path() / relative).string() + rest + "\n";
}

}  // namespace zambbs::testing
