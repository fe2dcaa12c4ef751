// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_text.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/terminal/cp437.h"
#include "host/terminal/key_text.h"

namespace zambbs::host {

namespace {

bool IsControl(uint8_t byte) { return byte < 32 || byte == 127; }

void AppendEscape(std::string& out, uint8_t byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

// The length of the valid UTF-8 character at the start of bytes (its value
// in character), or 0 when its first byte begins none: a continuation byte,
// C0, C1, F5 to FF, a character cut short, an overlong form, a surrogate or
// a value past U+10FFFF.
size_t Utf8CharacterAt(std::string_view bytes, char32_t& character) {
  const int length = Utf8LeadLength(static_cast<uint8_t>(bytes[0]), character);
  if (length == 0 || bytes.size() < static_cast<size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    character = (character << 6) | (next & 0x3F);
  }
  return IsUtf8Character(character, length) ? static_cast<size_t>(length) : 0;
}

bool IsControlCharacter(char32_t character) {
  return character < 32 || (character >= 127 && character <= 0x9F);
}

// Host text one character at a time: shown(character, its bytes) for each
// valid character that is no control character, and the escapes for the
// rest.
template <typename Shown>
std::string HostText(std::string_view bytes, Shown shown) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t character = 0;
    const size_t length = Utf8CharacterAt(bytes, character);
    if (length > 0 && !IsControlCharacter(character)) {
      shown(text, character, bytes.substr(0, length));
    } else {
      for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) {
        AppendEscape(text, static_cast<uint8_t>(bytes[i]));
      }
    }
    bytes.remove_prefix(std::max<size_t>(length, 1));
  }
  return text;
}

}  // namespace

std::string EscapedHostText(std::string_view bytes) {
  return HostText(
      bytes, [](std::string& text, char32_t, std::string_view character) { text += character; });
}

std::string HostTextForScreen(std::string_view bytes) {
  return HostText(bytes, [](std::string& text, char32_t character, std::string_view raw) {
    if (character < 128) {
      text.push_back(static_cast<char>(character));
    } else if (std::optional<uint8_t> byte = UnicodeToCp437High(character)) {
      text.push_back(static_cast<char>(*byte));
    } else {
      for (char c : raw) AppendEscape(text, static_cast<uint8_t>(c));
    }
  });
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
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

std::string RowForShell(const Screen& screen, int row, TextForm form) {
  std::string bytes = screen.RowText(row);
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  bytes.resize(end);

  std::string text;
  text.reserve(form == TextForm::kUtf8 ? end * 3 : end);
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    switch (form) {
      case TextForm::kRawBytes:
        if (IsControl(byte)) {
          AppendEscape(text, byte);
        } else {
          text.push_back(c);
        }
        break;
      case TextForm::kUtf8:
        // Bytes 1-31 and 127 show the PC's symbol glyphs, which are
        // printable characters.
        AppendUtf8(text, Cp437ToUnicode(byte));
        break;
      case TextForm::kAscii:
        text.push_back(Cp437ToAscii(byte));
        break;
    }
  }
  return text;
}

std::string EscapedText(std::string_view bytes, TextForm form) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (IsControl(byte) || (byte >= 128 && form == TextForm::kAscii)) {
      AppendEscape(text, byte);
    } else if (byte >= 128 && form == TextForm::kUtf8) {
      AppendUtf8(text, Cp437ToUnicode(byte));
    } else {
      text.push_back(c);
    }
  }
  return text;
}

TextForm LocaleTextForm() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? TextForm::kUtf8
                                                                  : TextForm::kAscii;
}

std::string ScreenForShell(const Screen& screen, TextForm form, bool every_row) {
  int last = Screen::kRows;
  if (!every_row) {
    while (last > 0 && RowForShell(screen, last, form).empty()) --last;
  }
  std::string text;
  for (int row = 1; row <= last; ++row) {
    text += RowForShell(screen, row, form);
    text.push_back('\n');
  }
  return text;
}

}  // namespace zambbs::host
