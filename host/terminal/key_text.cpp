// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/key_text.h"

#include "console/keys.h"
#include "console/utf8.h"
#include "host/terminal/cp437.h"
#include "host/terminal/curses_include.h"

namespace zambbs::host {

namespace {

// Turns terminal input into key texts by two paths. Key codes from ncurses go through a fixed
// table, while typed bytes are first joined into characters by Utf8Assembler and then looked up in
// the code page. The assembler is a small state machine: Push feeds it, Abandon ends a stalled
// character, and both leave units in a two-place queue that the caller empties with Take before
// pushing again.
std::string FunctionKeyText(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(10))) {
    return ExtendedKeyText(static_cast<uint8_t>(kScanF1 + (code - KEY_F(1))));
  }
  switch (static_cast<int>(code)) {
    case KEY_ENTER:
      return OrdinaryKeyText(kKeyEnter);
    case KEY_BACKSPACE:
      return OrdinaryKeyText(kKeyBackspace);
    case KEY_UP:
      return ExtendedKeyText(kScanUp);
    case KEY_DOWN:
      return ExtendedKeyText(kScanDown);
    case KEY_LEFT:
      return ExtendedKeyText(kScanLeft);
    case KEY_RIGHT:
      return ExtendedKeyText(kScanRight);
    case KEY_HOME:
    case KEY_A1:
      return ExtendedKeyText(kScanHome);
    case KEY_END:
    case KEY_C1:
      return ExtendedKeyText(kScanEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return ExtendedKeyText(kScanPageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return ExtendedKeyText(kScanPageDown);
    case KEY_B2:
      return ExtendedKeyText(kScanCentre);
    case KEY_IC:
      return ExtendedKeyText(kScanInsert);
    case KEY_DC:
      return ExtendedKeyText(kScanDelete);
    case KEY_BTAB:
      return ExtendedKeyText(kScanBackTab);
    case KEY_F(11):
      return ExtendedKeyText(kScanF11);
    case KEY_F(12):
      return ExtendedKeyText(kScanF12);
    default:
      return "";
  }
}

}  // namespace

std::string KeyTextFor(bool function_key, uint32_t code) {
  if (function_key) return FunctionKeyText(code);
  if (code == '\n' || code == '\r') return OrdinaryKeyText(kKeyEnter);
  // Terminals differ in which of the two codes their backspace key sends, so both give the same
  // key text.
  if (code == static_cast<uint32_t>(kKeyRubout) || code == static_cast<uint32_t>(kKeyBackspace)) {
    return OrdinaryKeyText(kKeyBackspace);
  }
  if (code < 128) return OrdinaryKeyText(static_cast<char>(code));
  // Past ASCII the code page decides: U+00E9 becomes the single byte 0x82.
  std::optional<uint8_t> byte = UnicodeToCp437High(static_cast<char32_t>(code));
  if (!byte) return "";
  return OrdinaryKeyText(static_cast<char>(*byte));
}

void Utf8Assembler::Give(TypedUnit unit) {
  // A unit that finds both places taken is dropped, hence the need to call Take between pushes.
  if (ready_count_ < 2) ready_[ready_count_++] = unit;
}

void Utf8Assembler::Begin(uint8_t byte) {
  // Also puts the lead byte's own bits in partial_, which Push then extends.
  const int length = Utf8LeadLength(byte, partial_);
  if (length == 1) {
    Give({true, partial_});
  } else if (length == 0) {
    Give({false, 0});
  } else {
    length_ = length;
    missing_ = length - 1;
  }
}

void Utf8Assembler::Push(uint8_t byte) {
  if (missing_ == 0) {
    Begin(byte);
    return;
  }
  if ((byte & 0xC0) != 0x80) {
    missing_ = 0;
    // The broken character is queued before the new byte starts: E2 followed by A gives an invalid
    // unit, then A.
    Give({false, 0});
    Begin(byte);
    return;
  }
  // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
  partial_ = (partial_ << 6) | (byte & 0x3F);
  if (--missing_ > 0) return;
  // The length matters because the value alone cannot reveal an overlong form: E0 80 80 adds up to
  // 0 in three bytes.
  const bool valid = IsUtf8Character(partial_, length_);
  Give({valid, valid ? partial_ : 0});
}

void Utf8Assembler::Abandon() {
  if (missing_ == 0) return;
  missing_ = 0;
  Give({false, 0});
}

std::optional<TypedUnit> Utf8Assembler::Take() {
  if (ready_count_ == 0) return std::nullopt;
  TypedUnit unit = ready_[0];
  ready_[0] = ready_[1];
  --ready_count_;
  return unit;
}

}  // namespace zambbs::host
