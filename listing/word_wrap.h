// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to listing/: the word wrap of the long descriptions. The category
// lists, the layout screen's sample and the report break a text by the same
// steps, each at its own break characters, which are given here and nowhere
// else. The last break of a window is looked for sixteen bytes at a time from
// its end, each block's break characters found by compares as a bit mask, so
// that the search costs no branch for every character it passes (without
// SSE2, byte by byte).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zambbs::word_wrap {

// Byte values low to high, both included.
struct ByteRange {
  unsigned char low;
  unsigned char high;
};

// The category lists' break characters: the space and the ASCII
// punctuation 42 to 47 ("*+,-./") and 58 to 63 (":;<=>?").
struct ListingBreaks {
  static constexpr std::array<ByteRange, 3> kRanges{{{32, 32}, {42, 47}, {58, 63}}};
};
// The layout screen's sample breaks at the space only.
struct SampleBreaks {
  static constexpr std::array<ByteRange, 1> kRanges{{{32, 32}}};
};
// The report's: the space and the comma.
struct ReportBreaks {
  static constexpr std::array<ByteRange, 2> kRanges{{{32, 32}, {44, 44}}};
};

// Whether each byte value is one of the set's, looked up in one load.
template <typename Breaks>
inline constexpr std::array<bool, 256> kBreakTable = [] {
  std::array<bool, 256> table{};
  for (const ByteRange& range : Breaks::kRanges) {
    for (int code = range.low; code <= range.high; ++code) table[static_cast<size_t>(code)] = true;
  }
  return table;
}();

template <typename Breaks>
constexpr bool IsBreak(char c) {
  return kBreakTable<Breaks>[static_cast<unsigned char>(c)];
}

// 1 + the index of the window's last break character, or 0 when it holds
// none, byte by byte.
template <typename Breaks>
size_t EndOfLastBreakPlain(const char* window, size_t width) {
  for (size_t end = width; end > 0; --end) {
    if (IsBreak<Breaks>(window[end - 1])) return end;
  }
  return 0;
}

#if defined(__SSE2__)
// The bytes of the block in the range as all ones. A byte lies in low..high
// when, less low, it is at most high - low as an unsigned byte.
[[gnu::always_inline]] inline __m128i InRange(__m128i block, ByteRange range) {
  if (range.low == range.high) {
    return _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(range.low)));
  }
  const __m128i above = _mm_sub_epi8(block, _mm_set1_epi8(static_cast<char>(range.low)));
  return _mm_cmpeq_epi8(
      _mm_subs_epu8(above, _mm_set1_epi8(static_cast<char>(range.high - range.low))),
      _mm_setzero_si128());
}

// Bit i for byte i of the block when it is a break character.
template <typename Breaks, size_t... kIndex>
[[gnu::always_inline]] inline unsigned BreakMask(__m128i block, std::index_sequence<kIndex...>) {
  __m128i breaks = _mm_setzero_si128();
  ((breaks = _mm_or_si128(breaks, InRange(block, Breaks::kRanges[kIndex]))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(breaks));
}
#endif

// EndOfLastBreakPlain, sixteen bytes at a time.
template <typename Breaks>
[[gnu::always_inline]] inline size_t EndOfLastBreak(const char* window, size_t width) {
#if defined(__SSE2__)
  size_t end = width;
  while (end >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + end - 16));
    const unsigned mask =
        BreakMask<Breaks>(block, std::make_index_sequence<Breaks::kRanges.size()>());
    if (mask != 0) return end - 16 + static_cast<size_t>(std::bit_width(mask));
    end -= 16;
  }
  return EndOfLastBreakPlain<Breaks>(window, end);
#else
  return EndOfLastBreakPlain<Breaks>(window, width);
#endif
}

// Hands add_line the first max_lines lines of a text of total bytes wrapped
// at width. While more than width bytes are left, each window of width bytes
// is backed up to its last break character, which stays at the end of its
// line, or taken whole without one; the rest is the last line, empty when
// nothing is left. A width of 0 or below puts the text on one line. Only the
// first text.size() bytes are at hand: they must reach as far as max_lines
// lines can (max_lines windows, or all of a text that wraps in fewer).
template <typename Breaks, typename AddLine>
void WrapAtBreaks(std::string_view text, size_t total, int64_t width, int max_lines,
                  AddLine&& add_line) {
  size_t at = 0;
  for (int line = 0; line < max_lines; ++line) {
    const size_t left = total - at;
    if (width <= 0 || left <= static_cast<size_t>(width)) {
      add_line(std::string_view(text.data() + at, left));
      return;
    }
    const size_t window = static_cast<size_t>(width);
    const size_t end = EndOfLastBreak<Breaks>(text.data() + at, window);
    const size_t take = end != 0 ? end : window;
    add_line(std::string_view(text.data() + at, take));
    at += take;
  }
}

}  // namespace zambbs::word_wrap
