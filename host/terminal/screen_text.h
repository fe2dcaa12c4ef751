// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen model as lines of text, for what the program leaves behind in
// the shell or writes to a log when it ends.

#include <string>
#include <string_view>

#include "console/outside_text.h"
#include "console/screen.h"

namespace zambbs::host {

// Whatever the form, no control byte reaches the text as it is: a terminal
// would act on it (ESC starts a command sequence) instead of showing it.
enum class TextForm {
  // For a log: each byte as the character it shows, in UTF-8, but bytes
  // 0-31 and 127 as \xHH, as DosTextForMessage writes them.
  kLog,
  kUtf8,   // each byte as the character it shows, in UTF-8
  kAscii,  // each byte as its ASCII stand-in
};

// One row in the form, trailing blanks and the NUL bytes that show as blanks
// dropped, without a line end.
std::string RowForShell(const Screen& screen, int row, TextForm form);

using ::zambbs::HostTextForScreen;

// kUtf8 when the locale's character set is UTF-8, else kAscii.
TextForm LocaleTextForm();

// The rows as lines ended by "\n": all 25 with every_row, else rows 1 to the
// last row that shows anything.
std::string ScreenForShell(const Screen& screen, TextForm form, bool every_row);

}  // namespace zambbs::host
