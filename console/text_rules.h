#pragma once
// How values become text and text becomes values, everywhere in the system.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/result.h"

namespace zambbs {

// Only a to z become A to Z; every other byte stays.
std::string UpperAscii(std::string_view text);

enum class TrimEnds { kStart, kEnd, kBoth };

// A blank is any byte of value 0 to 32; bytes of 128 and above are text.
// Catalogue fields are filled out with spaces, often for hundreds of bytes,
// and every record is trimmed, so whole runs of eight spaces are passed over
// at once before the bytes are looked at one by one.
inline std::string_view TrimBlanks(std::string_view text, TrimEnds ends = TrimEnds::kBoth) {
  constexpr uint64_t kEightSpaces = 0x2020202020202020u;
  auto eight_spaces = [](const char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word == kEightSpaces;
  };
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  if (ends != TrimEnds::kEnd) {
    while (text.size() >= 8 && eight_spaces(text.data())) text.remove_prefix(8);
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  }
  if (ends != TrimEnds::kStart) {
    while (text.size() >= 8 && eight_spaces(text.data() + text.size() - 8)) text.remove_suffix(8);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  }
  return text;
}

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
