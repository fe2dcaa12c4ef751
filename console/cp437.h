// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DOS code page of the screen and of the keyboard: each byte as the
// Unicode character it shows (a blank for byte 0), a readable ASCII stand-in
// for terminals without Unicode, and the way back from a typed character.

#include <cstdint>
#include <optional>

namespace zambbs {

// The character byte shows on a PC screen; 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// A printable ASCII character close to what byte shows: accented letters as
// their base letter, box lines as "+", "-" and "|", blocks as "#", the rest
// "?" where nothing is close.
char Cp437ToAscii(uint8_t byte);

// The byte 128 to 255 that shows this character, for typed characters
// beyond ASCII; nothing when the code page has no such character.
std::optional<uint8_t> UnicodeToCp437High(char32_t character);

}  // namespace zambbs
