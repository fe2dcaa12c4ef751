// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_window.h"

namespace zambbs::host {

// Fits the screen model to a smaller terminal. RowLeftOut picks the row to give up by testing rows
// with RowShowsNothing, from the bottom up, and changes nothing in the screen. TooSmallNotice and
// BreakAtWords supply the text shown when even that does not fit.
bool RowShowsNothing(const Screen& screen, int row) {
  for (int col = 1; col <= Screen::kCols; ++col) {
    const Cell& cell = screen.CellAt(row, col);
    bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
    // The mask leaves out the foreground and the blink bit, neither of which shows on a blank.
    if (!blank || (cell.attr & 0x70) != 0) return false;
  }
  return true;
}

int RowLeftOut(const Screen& screen) {
  const int cursor_row = screen.CursorRow();
  if (cursor_row != Screen::kRows && RowShowsNothing(screen, Screen::kRows)) return Screen::kRows;
  for (int row = Screen::kRows - 1; row >= 2; --row) {
    if (row != cursor_row && RowShowsNothing(screen, row)) return row;
  }
  return cursor_row == 1 ? 2 : 1;
}

std::string TooSmallNotice() {
  return "zambbs needs a terminal of at least " + std::to_string(kMinimumCols) + "x" +
         std::to_string(kMinimumRows) +
         ". Please enlarge this window, or press Q to quit without saving.";
}

std::vector<std::string> BreakAtWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  // With a limit of 0 the cutting loop below would never shorten the word and so never end.
  if (width < 1) return lines;
  const size_t limit = static_cast<size_t>(width);
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() <= limit) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    // A moved-from string has no specified content, so it is emptied before reuse.
    line.clear();
    // A word wider than the terminal is cut into whole lines.
    while (word.size() > limit) {
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
    // The remainder stays open for more words: 25 bytes at width 10 give two full lines and a
    // 5-byte start.
    line.assign(word);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace zambbs::host
