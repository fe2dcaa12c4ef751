// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to listing/: where a window of a description last holds a break
// character, for the writers' fast wraps. The window is looked at sixteen
// bytes at a time from its end, each block's break characters found by
// compares as a bit mask, so that the search costs no branch for every
// character it passes. Without SSE2 it is the plain byte-by-byte search,
// which the tests also hold the blocks to.

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zambbs::break_search {

// The category lists' break characters: the space and the ASCII
// punctuation 42 to 47 and 58 to 63.
struct ListingBreaks {
  static bool Is(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code == 32 || (code >= 42 && code <= 47) || (code >= 58 && code <= 63);
  }
#if defined(__SSE2__)
  static unsigned Mask(__m128i v) {
    // A byte is in 42..47 when it less 42 is at most 5, as an unsigned byte.
    const auto within = [&v](char low) {
      const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(low));
      return _mm_cmpeq_epi8(_mm_subs_epu8(shifted, _mm_set1_epi8(5)), _mm_setzero_si128());
    };
    const __m128i space = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(space, _mm_or_si128(within(42), within(58)))));
  }
#endif
};

// The report's: the space and the comma.
struct ReportBreaks {
  static bool Is(char c) { return c == ' ' || c == ','; }
#if defined(__SSE2__)
  static unsigned Mask(__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8(',')))));
  }
#endif
};

// The plain search: 1 + the index of the window's last break character, or
// 0 when it holds none.
template <typename Breaks>
size_t EndOfLastBreakPlain(const char* window, size_t width) {
  for (size_t end = width; end > 0; --end) {
    if (Breaks::Is(window[end - 1])) return end;
  }
  return 0;
}

template <typename Breaks>
[[gnu::always_inline]] inline size_t EndOfLastBreak(const char* window, size_t width) {
#if defined(__SSE2__)
  size_t end = width;
  while (end >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + end - 16));
    const unsigned mask = Breaks::Mask(v);
    if (mask != 0) return end - 16 + static_cast<size_t>(std::bit_width(mask));
    end -= 16;
  }
  return EndOfLastBreakPlain<Breaks>(window, end);
#else
  return EndOfLastBreakPlain<Breaks>(window, width);
#endif
}

}  // namespace zambbs::break_search
