#pragma once
// Internal to console/: the block-at-a-time blank trim behind TrimBlanks.
// Catalogue fields are filled out with spaces, often for hundreds of bytes,
// and every record is trimmed, so the bytes are looked at a block at a time:
// the block's text bytes as a bit mask, and the first or last of them found
// from the mask. The portable blocks are what hosts without SSE2 use; both
// kinds are kept here so that the tests can check each against a byte-by-byte
// trim on any host.

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/text_rules.h"

namespace zambbs::trim_blocks {

// A blank is any byte of value 0 to 32; bytes of 128 and above are text.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Eight bytes a block, one at a time.
struct PortableBlocks {
  static constexpr size_t kBlock = 8;
  static unsigned TextBits(const char* bytes) {
    unsigned bits = 0;
    for (size_t i = 0; i < kBlock; ++i) bits |= IsBlank(bytes[i]) ? 0u : 1u << i;
    return bits;
  }
};

#if defined(__SSE2__)
// Sixteen bytes a block in one compare: a byte is blank when it is its own
// minimum with 32.
struct Sse2Blocks {
  static constexpr size_t kBlock = 16;
  static unsigned TextBits(const char* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v);
    return ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
  }
};
using FastBlocks = Sse2Blocks;
#else
using FastBlocks = PortableBlocks;
#endif

// TrimBlanks by blocks of Blocks::kBlock bytes; a rest shorter than a block
// is looked at byte by byte.
template <typename Blocks>
std::string_view Trim(std::string_view text, TrimEnds ends) {
  constexpr size_t kBlock = Blocks::kBlock;
  if (ends != TrimEnds::kEnd) {
    while (!text.empty()) {
      if (text.size() < kBlock) {
        while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
        break;
      }
      const unsigned bits = Blocks::TextBits(text.data());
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
      const unsigned bits = Blocks::TextBits(text.data() + text.size() - kBlock);
      if (bits != 0) {
        text.remove_suffix(kBlock - static_cast<size_t>(std::bit_width(bits)));
        break;
      }
      text.remove_suffix(kBlock);
    }
  }
  return text;
}

}  // namespace zambbs::trim_blocks
