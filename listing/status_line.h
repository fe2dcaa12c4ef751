// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status line that the list writers keep on row 15 while they work.

#include <string_view>

#include "console/console.h"

namespace zambbs {

// Blanks columns 10 to 77 of row 15, then prints the texts from column 1 of
// that row as print items with a line end, and shows the screen.
void ShowStatusLine(Console& console, std::string_view lead, std::string_view detail);

}  // namespace zambbs
