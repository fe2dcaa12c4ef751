// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How values become text and text becomes values, everywhere in the system.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii_names.h"
#include "base/result.h"

namespace zambbs {

enum class TrimEnds { kStart, kEnd, kBoth };

// The text without the blanks at the chosen ends. A blank is any byte of
// value 0 to 32; bytes of 128 and above are text.
std::string_view TrimBlanks(std::string_view text, TrimEnds ends = TrimEnds::kBoth);

// The number text of a double: sign position (blank or "-"), then the value
// rounded to 16 significant digits, plain or in the D exponent form.
std::string DoubleText(double value);

// The plain number output of an integer: sign position, digits, one blank.
std::string IntegerText(int16_t value);

// Typed or read numeric text to a double: blanks anywhere are ignored,
// &H hexadecimal, &O or & octal, parsing stops at the first byte that does not
// fit; no digits give 0.
double ParseNumber(std::string_view text);

// ParseNumber a byte at a time, for a reader that need not keep the text:
// whatever its length, no more than a fixed number of its digits are kept
// (enough for the exact rounding of any double), so that a number of many
// megabytes costs nothing more.
class NumberParser {
 public:
  void Push(char c);
  // The number of the bytes pushed so far.
  double Value() const;

 private:
  enum class State {
    kStart,
    kRadixKind,
    kRadix,
    kWhole,
    kFraction,
    kExponentSign,
    kExponent,
    kDone
  };
  void AddDigit(char c, bool fraction);
  // After the digits: an exponent letter, or the end.
  void AfterDigits(char c);

  State state_ = State::kStart;
  // &H and &O: the value so far.
  int radix_ = 0;
  double radix_value_ = 0;
  // Decimal: the value is (-)digits_ x 10^power_, with a 1 after the digits
  // when a digit not kept was not 0.
  bool negative_ = false;
  bool any_digit_ = false;
  std::string digits_;
  int64_t power_ = 0;
  bool dropped_nonzero_ = false;
  bool exponent_negative_ = false;
  long exponent_ = 0;
};

// Nearest integer, exact halves to the even neighbour; "Overflow" outside
// -32768..32767.
Result<int16_t> RoundToInt16(double value);

}  // namespace zambbs
