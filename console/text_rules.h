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

// Nearest integer, exact halves to the even neighbour; "Overflow" outside
// -32768..32767.
Result<int16_t> RoundToInt16(double value);

}  // namespace zambbs
