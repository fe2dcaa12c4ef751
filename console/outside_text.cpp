// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/outside_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/cp437.h"
#include "console/utf8.h"

namespace zambbs {

namespace {

// Each byte gets its own escape, so a control character of two bytes such as U+0085 (C2 85) comes
// out as \xc2\x85.
void AppendEscapes(std::string& out, std::string_view bytes) {
  for (char c : bytes) AppendEscapedByte(out, static_cast<uint8_t>(c));
}

bool IsControlCharacter(char32_t character) {
  return character < 32 || (character >= 127 && character <= 0x9F);
}

// Host text one character at a time, up to kShownBytes of it: shown(text,
// character, its bytes) for each valid character that is no control
// character, and the escapes for the rest.
template <typename Shown>
std::string HostText(std::string_view bytes, Shown shown) {
  std::string text;
  text.reserve(std::min(bytes.size(), kShownBytes) + kCutMark.size());
  size_t taken = 0;
  while (taken < bytes.size()) {
    char32_t character = 0;
    const size_t length = Utf8CharacterAt(bytes.substr(taken), character);
    // A length of 0 means no valid character starts here; one byte is then taken by itself, so the
    // loop always moves on and decoding resumes at the next byte.
    const size_t unit = std::max<size_t>(length, 1);
    // The limit counts bytes of the host text, not of the output, where an escape takes four. With
    // 199 taken, a two-byte character would end at 201, so it is left out whole.
    if (taken + unit > kShownBytes) break;
    const std::string_view raw = bytes.substr(taken, unit);
    if (length > 0 && !IsControlCharacter(character)) {
      shown(text, character, raw);
    } else {
      AppendEscapes(text, raw);
    }
    taken += unit;
  }
  // Only the break above leaves bytes untaken, so a text of exactly kShownBytes gets no mark.
  if (taken < bytes.size()) text += kCutMark;
  return text;
}

}  // namespace

void AppendEscapedByte(std::string& out, uint8_t byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

std::string DosTextForMessage(std::string_view dos) {
  const std::string_view part = dos.substr(0, kShownBytes);
  std::string text;
  text.reserve(part.size() + kCutMark.size());
  for (char c : part) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // Tested on the byte, before the conversion, because Cp437ToUnicode turns byte 0 into a blank
    // and would hide it.
    if (byte < 32 || byte == 127) {
      AppendEscapedByte(text, byte);
    } else {
      // No byte of the code page shows a C1 character.
      AppendUtf8(text, Cp437ToUnicode(byte));
    }
  }
  if (part.size() < dos.size()) text += kCutMark;
  return text;
}

std::string HostTextForMessage(std::string_view host) {
  return HostText(host, [](std::string& text, char32_t, std::string_view raw) { text += raw; });
}

std::string HostTextForScreen(std::string_view host) {
  return HostText(host, [](std::string& text, char32_t character, std::string_view raw) {
    if (character < 128) {
      text.push_back(static_cast<char>(character));
    } else if (std::optional<uint8_t> byte = UnicodeToCp437High(character)) {
      text.push_back(static_cast<char>(*byte));
    } else {
      AppendEscapes(text, raw);
    }
  });
}

std::string DosTextForScreen(std::string_view dos) {
  // One byte is one character here, so cutting at any byte splits nothing.
  std::string text(dos.substr(0, kShownBytes));
  if (text.size() < dos.size()) text += kCutMark;
  return text;
}

}  // namespace zambbs
