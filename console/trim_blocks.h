// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to console/: the block-at-a-time blank trim behind TrimBlanks.
// Catalogue fields are filled out with spaces, often for hundreds of bytes,
// and every record is trimmed, so the bytes are looked at a block at a time:
// the block's text bytes as a bit mask, and the first or last of them found
// from the mask. Long fills are passed over four blocks at a time; what is
// left, up to four blocks, is read as one mask of up to 64 bits, so that the
// end is found without a loop that stops at a different block for every
// field. The portable blocks are what hosts without SSE2 use; both kinds are
// kept here so that the tests can check each against a byte-by-byte trim on
// any host.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/text_rules.h"

namespace zambbs::trim_blocks {

// A blank is any byte of value 0 to 32; bytes of 128 and above are text.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Eight bytes a block, in one 64-bit word: a byte is text when it is 128 or
// above, or when its low seven bits reach 33.
struct PortableBlocks {
  static constexpr size_t kBlock = 8;
  static constexpr size_t kWide = 4 * kBlock;
  static unsigned TextBits(const char* bytes) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t k33 = 0x2121212121212121ull;
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
    const uint64_t high = ((((word | kHigh) - k33) | word) & kHigh) >> 7;
    // The eight bits, one in each byte, gathered into the top byte.
    return static_cast<unsigned>((high * 0x0102040810204080ull) >> 56);
  }
  static bool WideBlank(const char* bytes) {
    for (size_t i = 0; i < kWide; i += kBlock) {
      if (TextBits(bytes + i) != 0) return false;
    }
    return true;
  }
};

#if defined(__SSE2__)
// Sixteen bytes a block in one compare: a byte is blank when it is its own
// minimum with 32.
struct Sse2Blocks {
  static constexpr size_t kBlock = 16;
  static constexpr size_t kWide = 4 * kBlock;
  static unsigned TextBits(const char* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v);
    return ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
  }
  // Whether all kWide bytes are blank, in one test of the four blocks.
  static bool WideBlank(const char* bytes) {
    const __m128i space = _mm_set1_epi8(32);
    __m128i all = _mm_set1_epi8(-1);
    for (size_t i = 0; i < kWide; i += kBlock) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      all = _mm_and_si128(all, _mm_cmpeq_epi8(_mm_min_epu8(v, space), v));
    }
    return _mm_movemask_epi8(all) == 0xFFFF;
  }
};
using FastBlocks = Sse2Blocks;
#else
using FastBlocks = PortableBlocks;
#endif

// The text bytes of the size bytes at bytes, kBlock <= size <= kWide, as a
// mask (bit i for byte i): four blocks, the later ones moved back so as not
// to pass the end; where they overlap they agree.
template <typename Blocks>
[[gnu::always_inline]] inline uint64_t TextMask(const char* bytes, size_t size) {
  constexpr size_t kBlock = Blocks::kBlock;
  const size_t last = size - kBlock;
  const size_t second = std::min(kBlock, last);
  const size_t third = std::min(2 * kBlock, last);
  return uint64_t{Blocks::TextBits(bytes)} | uint64_t{Blocks::TextBits(bytes + second)} << second |
         uint64_t{Blocks::TextBits(bytes + third)} << third |
         uint64_t{Blocks::TextBits(bytes + last)} << last;
}

// TextMask for 8 <= size <= kWide: what is shorter than a block is read as
// portable blocks, so that an 8-byte file name is trimmed without a loop.
template <typename Blocks>
[[gnu::always_inline]] inline uint64_t SmallMask(const char* bytes, size_t size) {
  if (size >= Blocks::kBlock) return TextMask<Blocks>(bytes, size);
  return TextMask<PortableBlocks>(bytes, size);
}

// TrimBlanks by blocks of Blocks::kBlock bytes; a text shorter than eight
// bytes is looked at byte by byte.
template <typename Blocks>
std::string_view Trim(std::string_view text, TrimEnds ends) {
  constexpr size_t kBlock = Blocks::kBlock;
  constexpr size_t kWide = Blocks::kWide;
  const char* const bytes = text.data();
  size_t begin = 0;
  size_t end = text.size();
  if (ends != TrimEnds::kEnd) {
    // Fields start with their text, in the first block.
    const unsigned first = end - begin >= kBlock ? Blocks::TextBits(bytes) : 0;
    if (first != 0) {
      begin = static_cast<size_t>(std::countr_zero(first));
    } else {
      while (end - begin > kWide && Blocks::WideBlank(bytes + begin)) begin += kWide;
      const size_t left = end - begin;
      if (left >= PortableBlocks::kBlock) {
        const uint64_t mask = SmallMask<Blocks>(bytes + begin, std::min(left, kWide));
        begin = mask != 0 ? begin + static_cast<size_t>(std::countr_zero(mask)) : end;
      } else {
        while (begin < end && IsBlank(bytes[begin])) ++begin;
      }
    }
  }
  if (ends != TrimEnds::kStart) {
    while (end - begin > kWide && Blocks::WideBlank(bytes + end - kWide)) end -= kWide;
    const size_t left = end - begin;
    if (left >= PortableBlocks::kBlock) {
      // The last up to kWide bytes; none of them is text only when all that
      // is left is blank.
      const size_t size = std::min(left, kWide);
      const uint64_t mask = SmallMask<Blocks>(bytes + end - size, size);
      end = mask != 0 ? end - size + static_cast<size_t>(std::bit_width(mask)) : begin;
    } else {
      while (end > begin && IsBlank(bytes[end - 1])) --end;
    }
  }
  return text.substr(begin, end - begin);
}

}  // namespace zambbs::trim_blocks
