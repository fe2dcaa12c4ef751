// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copies by which the writers' fast paths gather a record's lines.
// Nearly all are short (a field, a continuation prefix, a piece of a
// description), and a call of the library's copy costs more than the copy
// itself, while the compiler, left to inline a copy of a bounded size, picks
// a slow string instruction. So short copies are made here in blocks, the
// last block overlapping the one before it; long ones go to the library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/text_channel.h"

// Inlined where a text of a few bytes is known, the block paths that only a
// longer text takes make GCC warn of reads past that text's end.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif

namespace zambbs::short_copy {

// Copies up to this long are made here.
constexpr size_t kShort = 128;

// Eight bytes a block; any size.
inline void CopyPortable(char* to, const char* from, size_t size) {
  if (size >= 8) {
    uint64_t block = 0;
    for (size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&block, from + at, 8);
      std::memcpy(to + at, &block, 8);
    }
    std::memcpy(&block, from + size - 8, 8);
    std::memcpy(to + size - 8, &block, 8);
    return;
  }
  if (size >= 4) {
    uint32_t first = 0;
    uint32_t last = 0;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + size - 4, 4);
    std::memcpy(to, &first, 4);
    std::memcpy(to + size - 4, &last, 4);
    return;
  }
  if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

#if defined(__SSE2__)
// Sixteen bytes a block; shorter copies take the portable way.
inline void CopySse2(char* to, const char* from, size_t size) {
  if (size < 16) {
    CopyPortable(to, from, size);
    return;
  }
  for (size_t at = 0; at + 16 < size; at += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size - 16),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16)));
}
#endif

inline void Copy(char* to, const char* from, size_t size) {
  if (size > kShort) {
    std::memcpy(to, from, size);
    return;
  }
#if defined(__SSE2__)
  CopySse2(to, from, size);
#else
  CopyPortable(to, from, size);
#endif
}

// The bytes at the end of a line being laid out; the position after them.
inline char* Put(char* at, std::string_view bytes) {
  Copy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

// head and tail as one line, with its CR LF, at the end of lines.
inline void AddLine(LineBlock& lines, std::string_view head, std::string_view tail = {}) {
  char* at = lines.Extend(head.size() + tail.size() + 2);
  at = Put(Put(at, head), tail);
  at[0] = '\r';
  at[1] = '\n';
}

}  // namespace zambbs::short_copy

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
