#pragma once
// Keys of a terminal as the system's key texts: one byte for an ordinary
// key, byte 0 and the PC scan code for an extended key.

#include <cstdint>
#include <string>

namespace zambbs::host {

// The key text for what the terminal reported: function_key when ncurses
// reported a key code (KEY_UP, KEY_F(1), ...), else code is the typed
// character. The empty text for keys the PC keyboard has no code for, and
// for typed characters the code page cannot show.
std::string KeyTextFor(bool function_key, uint32_t code);

}  // namespace zambbs::host
