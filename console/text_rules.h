#pragma once
// How values become text and text becomes values, everywhere in the system.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/result.h"

namespace zambbs {

// Only a to z become A to Z; every other byte stays.
std::string UpperAscii(std::string_view text);

enum class TrimEnds { kStart, kEnd, kBoth };

// A blank is any byte of value 0 to 32; bytes of 128 and above are text.
// Catalogue fields are filled out with spaces, often for hundreds of bytes,
// and every record is trimmed, so the bytes are looked at a block at a time:
// the block's text bytes as a bit mask, and the first or last of them found
// from the mask.
namespace trim_detail {

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

#if defined(__SSE2__)
constexpr size_t kBlock = 16;
inline unsigned TextBits(const char* bytes) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v);
  return ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
}
#else
constexpr size_t kBlock = 8;
inline unsigned TextBits(const char* bytes) {
  unsigned bits = 0;
  for (size_t i = 0; i < kBlock; ++i) bits |= IsBlank(bytes[i]) ? 0u : 1u << i;
  return bits;
}
#endif

}  // namespace trim_detail

inline std::string_view TrimBlanks(std::string_view text, TrimEnds ends = TrimEnds::kBoth) {
  using trim_detail::IsBlank;
  using trim_detail::kBlock;
  using trim_detail::TextBits;
  if (ends != TrimEnds::kEnd) {
    while (!text.empty()) {
      if (text.size() < kBlock) {
        while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
        break;
      }
      const unsigned bits = TextBits(text.data());
      if (bits != 0) {
        text.remove_prefix(static_cast<size_t>(std::countr_zero(bits)));
        break;
      }
      text.remove_prefix(kBlock);
    }
  }
  if (ends != TrimEnds::kStart) {
    while (!text.empty()) {
      if (text.size() < kBlock) {
        while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
        break;
      }
      const unsigned bits = TextBits(text.data() + text.size() - kBlock);
      if (bits != 0) {
        text.remove_suffix(kBlock - static_cast<size_t>(std::bit_width(bits)));
        break;
      }
      text.remove_suffix(kBlock);
    }
  }
  return text;
}

// text becomes field trimmed at both ends, its buffer reused.
void AssignTrimmed(std::string& text, std::string_view field);

// The number text of a double: sign position (blank or "-"), then the value
// rounded to 16 significant digits, plain or in the D exponent form.
std::string DoubleText(double value);

// The plain number output of an integer: sign position, digits, one blank.
std::string IntegerText(int16_t value);

// Typed or read numeric text to a double: blanks anywhere are ignored,
// &H hexadecimal, &O or & octal, parsing stops at the first byte that does not
// fit; no digits give 0.
double ParseNumber(std::string_view text);

// Nearest integer, exact halves to the even neighbour; "Overflow" outside
// -32768..32767.
Result<int16_t> RoundToInt16(double value);

}  // namespace zambbs
