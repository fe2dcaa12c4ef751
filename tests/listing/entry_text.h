// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small readers of composed text, and random layouts, shared by the listing
// tests.

#include <cstdint>
#include <iterator>
#include <random>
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

// A layout made at random, most of them far from anything the layout screen
// lets through: columns from -10 to 99, margins from -10 to 119, every
// justification, and marks, flags and extensions empty, of blanks, short
// and long.
inline SettingsRecord RandomLayout(std::mt19937& random) {
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "<long> ";
  const std::string texts[] = {"", " ", "|", "##", "<ZAM>", " \t<Z> ", "   ", "a", long_text};
  // Assigned as strings, not as literals, which g++ 12 would warn of.
  const std::string justify[] = {"R", "L", "?", ""};
  auto column = [&random] { return static_cast<int16_t>(static_cast<int>(random() % 110) - 10); };
  SettingsRecord settings;
  settings.NameCol = column();
  settings.SizeCol = column();
  settings.DateCol = column();
  settings.ShortDescCol = random() % 3 ? 0 : column();
  settings.TitleCol = random() % 4 ? column() : 0;
  settings.LongDescCol = column();
  settings.RightMargin = static_cast<int16_t>(static_cast<int>(random() % 130) - 10);
  settings.SizeJust = random() % 3 ? justify[0] : (random() % 2 ? justify[1] : justify[2]);
  settings.DateJust = random() % 3 ? justify[1] : (random() % 2 ? justify[0] : justify[3]);
  settings.ContChar = texts[random() % 4];
  settings.FlagText = texts[random() % std::size(texts)];
  settings.ArchiveExt = texts[random() % std::size(texts)];
  settings.BlankBetween = static_cast<int16_t>(random() % 3);
  return settings;
}

}  // namespace zambbs::testing
