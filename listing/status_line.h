// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status line that the list writers keep on row 15 while they work.

#include <string_view>

#include "console/console.h"

namespace zambbs {

// The row of the status line; the final options screen puts its prompt
// there, and blanks it before the lists are written.
inline constexpr int kStatusRow = 15;

// Blanks columns 10 to 77 of the status row, then prints the texts from column 1 of
// that row as print items with a line end, and shows the screen.
void ShowStatusLine(Console& console, std::string_view lead, std::string_view detail);

}  // namespace zambbs
