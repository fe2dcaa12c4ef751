// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small readers of composed text shared by the listing tests.

#include <string>
#include <vector>

#include "listing/list_entry_lines.h"

namespace zambbs::testing {

inline std::string Spaces(int count) { return std::string(static_cast<size_t>(count), ' '); }

// Columns first..last (counted from 1) of a line.
inline std::string Cols(const std::string& line, int first, int last) {
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

// The continuation lines an entry holds.
inline std::vector<std::string> ContLines(const ListingEntry& entry) {
  return {entry.ContLines.begin(), entry.ContLines.begin() + entry.ContCount};
}

}  // namespace zambbs::testing
