// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/category_table.h"

#include <array>
#include <cassert>

namespace zambbs {

namespace {

// The codes name files and folders on the disc, so they are stored exactly
// as the disc spells them rather than derived from the display names.
constexpr std::array<Category, CategoryTable::kCount> kCategories = {{
    {"ZAM_iles", "ZAM Related Files"},
    {"Business", "Business"},
    {"Collting", "Collecting"},
    {"Commions", "Communications"},
    {"Dataions", "Database Applications"},
    {"Educaphy", "Education - History/Geography"},
    {"Educuage", "Education - Language"},
    {"Eductics", "Education - Mathematics"},
    {"Educther", "Education - Other"},
    {"Educence", "Education - Science"},
    {"Educhers", "Education - Teachers"},
    {"Educivia", "Education - Trivia"},
    {"Engiring", "Engineering"},
    {"Finances", "Finances"},
    {"Gamecade", "Games - Arcade"},
    {"Gameoard", "Games - Board"},
    {"GameCard", "Games - Card"},
    {"Gamether", "Games - Other"},
    {"GameWord", "Games - Word"},
    {"Graphics", "Graphics"},
    {"Hobbbies", "Hobbies"},
    {"HomeHome", "Home"},
    {"Lotttery", "Lottery"},
    {"Musiusic", "Music"},
    {"Progming", "Programming"},
    {"Reliophy", "Religion & Philosophy"},
    {"Scouting", "Scouting"},
    {"Spororts", "Sports"},
    {"Spreions", "Spreadsheet Applications"},
    {"UtilFile", "Utilities - Disk/File"},
    {"Utilstem", "Utilities - Hardware/System"},
    {"Utilther", "Utilities - Other"},
    {"Utilnter", "Utilities - Printer"},
    {"Windness", "Windows - Business"},
    {"Windtion", "Windows - Education"},
    {"Windames", "Windows - Games"},
    {"Windther", "Windows - Other"},
    {"Windties", "Windows - Utilities"},
    {"Writions", "Writing Applications"},
}};

}  // namespace

// The rows are compile-time constants with static storage, so the returned reference stays valid
// for the whole run, even after the CategoryTable it was asked of is gone. The class holds no data
// of its own, and every instance therefore gives the same rows.
const Category& CategoryTable::operator[](int index) const {
  // The check exists only in builds without NDEBUG. Elsewhere the range is the caller's to keep,
  // as loops from 1 up to and including kCount do. The message spells the upper bound out, so it
  // has to change together with kCount.
  assert(index >= 1 && index <= kCount && "category index runs from 1 to 39");
  // The array counts from 0: index 1 reads element 0, "ZAM_iles", and index 39 reads element 38,
  // "Writions".
  return kCategories[static_cast<size_t>(index - 1)];
}

}  // namespace zambbs
