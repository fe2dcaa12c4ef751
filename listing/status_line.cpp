// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/status_line.h"

#include "console/text_channel.h"

namespace zambbs {

namespace {

constexpr int kBlankFromCol = 10;
// Columns 10 to 77: what the previous status line may have left there.
constexpr std::string_view kBlanks =
    "                                                                    ";
static_assert(kBlanks.size() == 68);

}  // namespace

void ShowStatusLine(Console& console, std::string_view lead, std::string_view detail) {
  TextChannel& out = console.channel();
  console.PlaceCursor(kStatusRow, kBlankFromCol);
  WriteTextItem(out, kBlanks);
  console.PlaceCursor(kStatusRow, 1);
  WriteTextItem(out, lead);
  if (!detail.empty()) WriteTextItem(out, detail);
  EndLine(out);
  console.Present();
}

}  // namespace zambbs
