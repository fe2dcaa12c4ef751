#pragma once
// Keys of a terminal as the system's key texts: one byte for an ordinary
// key, byte 0 and the PC scan code for an extended key.

#include <cstdint>
#include <optional>
#include <string>

namespace zambbs::host {

// The key text for what the terminal reported: function_key when ncurses
// reported a key code (KEY_UP, KEY_F(1), ...), else code is the typed
// character. The empty text for keys the PC keyboard has no code for, and
// for typed characters the code page cannot show.
std::string KeyTextFor(bool function_key, uint32_t code);

// Puts typed UTF-8 bytes back together into characters, for a terminal whose
// locale is not UTF-8 (where ncurses would not decode them): most terminals
// send UTF-8 whatever the locale says.
class Utf8Assembler {
 public:
  // The character that byte completes; nothing while a character is still
  // incomplete, or when byte cannot be part of one (it is then dropped).
  std::optional<char32_t> Push(uint8_t byte);

 private:
  char32_t partial_ = 0;
  int missing_ = 0;
};

}  // namespace zambbs::host
