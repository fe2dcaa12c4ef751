// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen model as lines of text, for what the program leaves behind in
// the shell or writes to a log when it ends.

#include <string>
#include <string_view>

#include "console/screen.h"

namespace zambbs::host {

// Whatever the form, no control byte reaches the text as it is: a terminal
// would act on it (ESC starts a command sequence) instead of showing it.
enum class TextForm {
  kRawBytes,  // the screen's bytes as they are, but bytes 0-31 and 127 as \xHH
  kUtf8,      // each byte as the character it shows, in UTF-8
  kAscii,     // each byte as its ASCII stand-in
};

void AppendUtf8(std::string& out, char32_t character);

// One row in the form, trailing blanks and the NUL bytes that show as blanks
// dropped, without a line end.
std::string RowForShell(const Screen& screen, int row, TextForm form);

// Outside text (a path, a message) for a line on stderr: bytes 0-31 and 127
// as \xHH (ESC as \x1b); bytes from 128 as the character they show in kUtf8,
// as \xHH in kAscii, and as they are in kRawBytes. A backslash stays a
// backslash, since every DOS path holds some.
std::string EscapedText(std::string_view bytes, TextForm form);

// Host text (a host path, as the host's bytes) for a message: as it is where
// it is valid UTF-8 without control characters; C0, DEL and C1 (U+0080 to
// U+009F) characters and every byte that is not part of a valid UTF-8
// character as \xHH, byte by byte.
std::string EscapedHostText(std::string_view bytes);

// Host text for the screen, which shows its code page: each character the
// code page has as its byte there, every other as EscapedHostText writes it.
std::string HostTextForScreen(std::string_view bytes);

// kUtf8 when the locale's character set is UTF-8, else kAscii.
TextForm LocaleTextForm();

// The rows as lines ended by "\n": all 25 with every_row, else rows 1 to the
// last row that shows anything.
std::string ScreenForShell(const Screen& screen, TextForm form, bool every_row);

}  // namespace zambbs::host
