/*
 * Turns what the terminal reports for a key into the text the program reads as that key. Reported
 * key codes go through a table of scan codes, while typed characters become a control byte, an
 * ASCII byte or a code page byte. Where the input arrives as raw UTF-8 bytes, the assembler first
 * joins them into one character, keeping its state between calls, so each input stream needs its
 * own assembler.
 */
#include "host/key_text.h"

#include "host/cp437.h"
#include "host/curses_include.h"

namespace zambbs::host {

namespace {

constexpr char kEnter[] = "\r";
constexpr char kBackspace[] = "\x08";

// The text starts with a zero byte, so its length must come from size(); read as a C string it
// would look empty.
std::string Extended(uint8_t scan_code) {
  std::string text(1, '\0');
  text.push_back(static_cast<char>(scan_code));
  return text;
}

std::string FunctionKeyText(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(10))) {
    // F1 to F10 have consecutive scan codes: F1 gives 59, F10 gives 68. F11 and F12 do not
    // continue the run and have their own cases below.
    return Extended(static_cast<uint8_t>(59 + (code - KEY_F(1))));
  }
  switch (static_cast<int>(code)) {
    case KEY_ENTER:
      return kEnter;
    case KEY_BACKSPACE:
      return kBackspace;
    case KEY_UP:
      return Extended(72);
    case KEY_DOWN:
      return Extended(80);
    case KEY_LEFT:
      return Extended(75);
    case KEY_RIGHT:
      return Extended(77);
    case KEY_HOME:
    case KEY_A1:
      return Extended(71);
    case KEY_END:
    case KEY_C1:
      return Extended(79);
    case KEY_PPAGE:
    case KEY_A3:
      return Extended(73);
    case KEY_NPAGE:
    case KEY_C3:
      return Extended(81);
    case KEY_B2:
      return Extended(76);
    case KEY_IC:
      return Extended(82);
    case KEY_DC:
      return Extended(83);
    case KEY_BTAB:
      return Extended(15);
    case KEY_F(11):
      return Extended(133);
    case KEY_F(12):
      return Extended(134);
    default:
      return "";
  }
}

}  // namespace

std::string KeyTextFor(bool function_key, uint32_t code) {
  if (function_key) return FunctionKeyText(code);
  if (code == '\n' || code == '\r') return kEnter;
  if (code == 127 || code == 8) return kBackspace;
  if (code < 128) return std::string(1, static_cast<char>(code));
  std::optional<uint8_t> byte = UnicodeToCp437High(static_cast<char32_t>(code));
  if (!byte) return "";
  return std::string(1, static_cast<char>(*byte));
}

std::optional<char32_t> Utf8Assembler::Push(uint8_t byte) {
  if (missing_ > 0 && (byte & 0xC0) == 0x80) {
    // Each continuation byte adds six bits: C3 leaves 3 with one byte missing, then A9 gives 3 *
    // 64 + 41 = 233, U+00E9.
    partial_ = (partial_ << 6) | (byte & 0x3F);
    if (--missing_ > 0) return std::nullopt;
    return partial_;
  }
  // A byte that does not continue the character drops the unfinished one and is itself read as a
  // start.
  missing_ = 0;
  if (byte < 0x80) return byte;
  if ((byte & 0xE0) == 0xC0) {
    partial_ = byte & 0x1F;
    missing_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    partial_ = byte & 0x0F;
    missing_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    partial_ = byte & 0x07;
    missing_ = 3;
  }
  return std::nullopt;
}

}  // namespace zambbs::host
