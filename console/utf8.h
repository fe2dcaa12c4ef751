// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of UTF-8, written once: for typed keys, for host text in
// messages and for the screen's text in the shell.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zambbs {

// The length (2 to 4, or 1 for ASCII) of the character that lead begins,
// with the value bits it carries in bits; 0 for a byte that begins none: a
// continuation byte, C0 and C1 (always overlong), and F5 to FF.
int Utf8LeadLength(uint8_t lead, char32_t& bits);

// Whether value, put together from length bytes, is a character: not an
// overlong form, no surrogate, at most U+10FFFF.
bool IsUtf8Character(char32_t value, int length);

// The length of the valid UTF-8 character at the start of bytes (its value
// in character), or 0 when its first byte begins none: a continuation byte,
// C0, C1, F5 to FF, a character cut short, an overlong form, a surrogate or
// a value past U+10FFFF. bytes is not empty.
size_t Utf8CharacterAt(std::string_view bytes, char32_t& character);

// character (at most U+10FFFF) appended in UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace zambbs
