// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/utf8.h"

namespace zambbs {

namespace {

// The smallest character each length may carry; anything below is an
// overlong form, which UTF-8 does not allow.
constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

int Utf8LeadLength(uint8_t lead, char32_t& bits) {
  if (lead < 0x80) {
    bits = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    bits = lead & 0x1F;
    return 2;
  }
  // E0 can also begin an overlong form and ED a surrogate, which the lead alone cannot tell;
  // IsUtf8Character settles it once the whole value is known.
  if ((lead & 0xF0) == 0xE0) {
    bits = lead & 0x0F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bits = lead & 0x07;
    return 4;
  }
  return 0;
}

bool IsUtf8Character(char32_t value, int length) {
  // The length test comes first because it guards the index into kSmallestOfLength.
  return length >= 1 && length <= 4 && value >= kSmallestOfLength[length] && value <= 0x10FFFF &&
         !(value >= 0xD800 && value <= 0xDFFF);
}

size_t Utf8CharacterAt(std::string_view bytes, char32_t& character) {
  // The first byte is read before any size check, so an empty view must not get here.
  const int length = Utf8LeadLength(static_cast<uint8_t>(bytes[0]), character);
  if (length == 0 || bytes.size() < static_cast<size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    character = (character << 6) | (next & 0x3F);
  }
  return IsUtf8Character(character, length) ? static_cast<size_t>(length) : 0;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace zambbs
