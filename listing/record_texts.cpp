#include "listing/record_texts.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace zambbs::record_texts {

std::string_view SizeText::Of(double value) {
  // DoubleText's own cases, without its sign position, which the trim of
  // ConvertRecord drops.
  if (value == 0) return "0";
  // Inside the range a whole number is exact as an integer, and one that
  // comes back from its integer unchanged is whole.
  if (std::fabs(value) < 1e15 && static_cast<double>(static_cast<int64_t>(value)) == value) {
    char* at = digits_.data();
    if (value < 0) *at++ = '-';
    const auto whole = static_cast<uint64_t>(std::fabs(value));
    const std::to_chars_result end = std::to_chars(at, digits_.data() + digits_.size(), whole);
    return {digits_.data(), static_cast<size_t>(end.ptr - digits_.data())};
  }
  other_ = DoubleText(value);
  return TrimBlanks(other_);
}

}  // namespace zambbs::record_texts
