// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/record_texts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zambbs::record_texts {

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void PutPair(char* at, uint32_t pair) { std::memcpy(at, kPairs + 2 * pair, 2); }

}  // namespace

std::string_view SizeText::Of(double value) {
  // DoubleText's own cases, without its sign position, which the trim
  // drops.
  if (value == 0) {
    digits_[0] = '0';
    return {digits_.data(), 1};
  }
  // Inside the range a whole number is exact as an integer, and one that
  // comes back from its integer unchanged is whole.
  if (std::fabs(value) < 1e15 && static_cast<double>(static_cast<int64_t>(value)) == value) {
    const auto whole = static_cast<uint64_t>(std::fabs(value));
    const size_t negative = value < 0 ? 1 : 0;
    if (whole < 100000000) {
      // Sizes below 100 MB, nearly all of them: always eight digits, two at a
      // time, and the text begins at the first that counts, so that the
      // number of digits costs no branch.
      const auto digits = static_cast<uint32_t>(whole);
      const uint32_t high = digits / 10000;
      const uint32_t low = digits % 10000;
      char* eight = digits_.data() + 1;
      PutPair(eight, high / 100);
      PutPair(eight + 2, high % 100);
      PutPair(eight + 4, low / 100);
      PutPair(eight + 6, low % 100);
      size_t count = 1;
      for (uint32_t power = 10; power <= 10000000; power *= 10) count += digits >= power ? 1 : 0;
      const size_t start = 9 - count;
      digits_[start - 1] = '-';
      return {digits_.data() + start - negative, count + negative};
    }
    char* at = digits_.data();
    if (negative != 0) *at++ = '-';
    const std::to_chars_result end = std::to_chars(at, digits_.data() + digits_.size(), whole);
    return {digits_.data(), static_cast<size_t>(end.ptr - digits_.data())};
  }
  other_ = DoubleText(value);
  return TrimBlanks(other_);
}

}  // namespace zambbs::record_texts
