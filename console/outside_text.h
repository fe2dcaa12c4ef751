// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Outside text is text the program did not write itself: DOS text (a path
// or a setting, typed or read from a file, in the screen's code page CP437)
// and host text (a host path or an argument, the host's bytes, UTF-8 where
// it is valid). Every message that shows some (the lines on stderr, the
// summary on stdout, the complaints about the command line) shows it by one
// rule:
//   - DOS text: each byte as the character it shows in CP437, in UTF-8;
//   - host text: as it is where it is valid UTF-8;
//   - in both, C0 characters (0 to 31), DEL and C1 characters (U+0080 to
//     U+009F), and every byte that is not part of a valid UTF-8 character,
//     as \xHH, byte by byte, so that no terminal or log viewer acts on one;
//     a backslash stays a backslash, since every DOS path holds some;
//   - at most the first kShownBytes bytes of the text, and kCutMark after
//     them when there was more: a setting of megabytes makes a message of a
//     line.
// The screen shows its own code page, so what it echoes of host text is the
// same characters as CP437 bytes where the code page has them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zambbs {

// How much of one outside text a message shows, in bytes of the text.
inline constexpr size_t kShownBytes = 200;
// What follows the part shown of a longer text.
inline constexpr std::string_view kCutMark = "...";

// byte as the four characters \xHH, in lower-case hex.
void AppendEscapedByte(std::string& out, uint8_t byte);

// DOS text for a message, in UTF-8.
std::string DosTextForMessage(std::string_view dos);

// Host text for a message, in UTF-8. A text longer than kShownBytes is cut
// before the first character that would end past them.
std::string HostTextForMessage(std::string_view host);

// Host text for the screen: each character the code page has as its byte
// there, every other as HostTextForMessage writes it; cut in the same way.
std::string HostTextForScreen(std::string_view host);

// DOS text for the screen: the bytes as they are, cut in the same way.
std::string DosTextForScreen(std::string_view dos);

}  // namespace zambbs
