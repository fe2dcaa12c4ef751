#pragma once
// The screen model as lines of text, for what the program leaves behind in
// the shell or writes to a log when it ends.

#include <string>

#include "console/screen.h"

namespace zambbs::host {

enum class TextForm {
  kRawBytes,  // the screen's bytes as they are
  kUtf8,      // each byte as the character it shows, in UTF-8
  kAscii,     // each byte as its ASCII stand-in
};

void AppendUtf8(std::string& out, char32_t character);

// One row in the form, trailing blanks dropped (and, when converted, the
// NUL bytes that show as blanks), without a line end.
std::string RowForShell(const Screen& screen, int row, TextForm form);

// The rows as lines ended by "\n": all 25 with every_row, else rows 1 to the
// last row that shows anything.
std::string ScreenForShell(const Screen& screen, TextForm form, bool every_row);

}  // namespace zambbs::host
