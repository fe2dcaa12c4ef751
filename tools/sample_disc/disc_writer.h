// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the catalogues of the sample disc: <disc>/BBSVEND/<DirCode>.CAT for
// the 39 categories.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zambbs::sample_disc {

struct DiscPlan {
  std::filesystem::path disc;
  int records_per_category = 25;
  uint64_t seed = 1994;
};

// The category kept empty on every disc, so that an empty list shows too.
inline constexpr int kEmptyCategory = 23;
// The category whose records are the awkward ones.
inline constexpr int kVariedCategory = 2;

// An error text, or the empty text when every catalogue was written.
std::string WriteDisc(const DiscPlan& plan);

}  // namespace zambbs::sample_disc
