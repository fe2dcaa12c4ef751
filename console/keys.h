// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC keyboard's key texts, as the Terminal seam gives them: one byte for
// an ordinary key, and two bytes, 0 and then the key's scan code, for an
// extended key (the arrows, Home, End, the function keys, ...). The terminal
// of the host makes them and the console and the screens read them; both
// take the codes from here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zambbs {

// The byte of an ordinary key.
inline constexpr char kKeyEnter = 13;
inline constexpr char kKeyBackspace = 8;
inline constexpr char kKeyEsc = 27;
// DEL, which many terminals send for Backspace: the line editor takes it as
// Backspace too.
inline constexpr char kKeyRubout = 127;

// The scan code of an extended key.
inline constexpr uint8_t kScanBackTab = 15;
inline constexpr uint8_t kScanF1 = 59;
inline constexpr uint8_t kScanF10 = 68;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPageUp = 73;
inline constexpr uint8_t kScanLeft = 75;
// The keypad's 5 without Num Lock.
inline constexpr uint8_t kScanCentre = 76;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPageDown = 81;
inline constexpr uint8_t kScanInsert = 82;
inline constexpr uint8_t kScanDelete = 83;
inline constexpr uint8_t kScanF11 = 133;
inline constexpr uint8_t kScanF12 = 134;
static_assert(kScanF10 - kScanF1 == 9, "F1 to F10 have scan codes one after another");

// The text of an ordinary key.
inline std::string OrdinaryKeyText(char key) { return std::string(1, key); }

// The text of the extended key with this scan code.
inline std::string ExtendedKeyText(uint8_t scan_code) {
  std::string text(1, '\0');
  text.push_back(static_cast<char>(scan_code));
  return text;
}

// The scan code when key is the text of an extended key, else nothing.
inline std::optional<uint8_t> ScanCodeOf(std::string_view key) {
  if (key.size() != 2 || key[0] != '\0') return std::nullopt;
  return static_cast<uint8_t>(key[1]);
}

}  // namespace zambbs
