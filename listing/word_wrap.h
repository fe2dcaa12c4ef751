// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word wrap for the long descriptions: the composer's continuation lines and
// the report's description lines break a text by the same steps, each at its
// own break characters.

#include <array>
#include <climits>
#include <cstddef>
#include <string_view>

namespace zambbs {

// The bytes that may end a line.
class BreakSet {
 public:
  constexpr explicit BreakSet(std::string_view chars) {
    for (char c : chars) is_break_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Contains(char c) const { return is_break_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> is_break_{};
};

// Hands text to add_line in lines of width characters at most. Each window of
// width characters is backed up to its last break character, which stays at
// the end of its line; a window without one is taken whole, and a width of 0
// or below puts the text on one line, so that every line takes at least one
// character. Once max_lines - 1 lines are out, the last one takes all that is
// left. There is always a last line, empty if nothing is left for it.
template <typename AddLine>
void WrapAtBreaks(std::string_view text, int width, const BreakSet& breaks, AddLine&& add_line,
                  int max_lines = INT_MAX) {
  if (width > 0) {
    const size_t window = static_cast<size_t>(width);
    for (int lines = 1; text.size() > window && lines < max_lines; ++lines) {
      size_t take = window;
      for (size_t end = window; end > 0; --end) {
        if (breaks.Contains(text[end - 1])) {
          take = end;
          break;
        }
      }
      add_line(text.substr(0, take));
      text.remove_prefix(take);
    }
  }
  add_line(text);
}

}  // namespace zambbs
