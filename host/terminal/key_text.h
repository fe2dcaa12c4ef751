// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys of a terminal as the system's key texts (console/keys.h): one byte
// for an ordinary key, byte 0 and the PC scan code for an extended key.

#include <cstdint>
#include <optional>
#include <string>

namespace zambbs::host {

// The key text for what the terminal reported: function_key when ncurses
// reported a key code (KEY_UP, KEY_F(1), ...), else code is the typed
// character. The empty text for keys the PC keyboard has no code for, and
// for typed characters the code page cannot show.
std::string KeyTextFor(bool function_key, uint32_t code);

// One thing typed bytes give: a character, or a byte sequence that is not
// UTF-8 (a byte that can neither begin nor continue a character, a character
// cut short, an overlong form, a surrogate, a value past U+10FFFF).
struct TypedUnit {
  bool valid = false;
  char32_t character = 0;
  bool operator==(const TypedUnit&) const = default;
};

// Puts typed UTF-8 bytes back together into characters. A terminal sends the
// bytes of one character together, so a byte that cannot continue the
// character in progress ends it as invalid at once and is then taken on its
// own: nothing after a broken sequence is delayed or lost.
class Utf8Assembler {
 public:
  // Takes one byte; what it completes or breaks is then given by Take.
  void Push(uint8_t byte);
  // The character in progress gets no more bytes (none came in time): its
  // bytes so far count as one invalid unit.
  void Abandon();
  // Whether a character has begun and waits for more bytes.
  bool InProgress() const { return missing_ > 0; }
  // The next unit the bytes gave, oldest first; nothing when none is ready.
  std::optional<TypedUnit> Take();

 private:
  void Give(TypedUnit unit);
  void Begin(uint8_t byte);

  char32_t partial_ = 0;
  int missing_ = 0;
  int length_ = 0;
  // A byte gives at most two units: the broken character before it, and
  // the byte itself.
  TypedUnit ready_[2] = {};
  int ready_count_ = 0;
};

}  // namespace zambbs::host
