// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_text.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/cp437.h"
#include "console/outside_text.h"
#include "console/utf8.h"

namespace zambbs::host {

namespace {

bool IsControl(uint8_t byte) { return byte < 32 || byte == 127; }

}  // namespace

std::string RowForShell(const Screen& screen, int row, TextForm form) {
  std::string bytes = screen.RowText(row);
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  bytes.resize(end);

  std::string text;
  text.reserve(form == TextForm::kUtf8 ? end * 3 : end);
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    switch (form) {
      case TextForm::kLog:
        // A log is UTF-8 text as the messages beside it are: no byte of
        // the code page (0x9B, a CSI to some terminals) goes there raw.
        if (IsControl(byte)) {
          AppendEscapedByte(text, byte);
        } else {
          AppendUtf8(text, Cp437ToUnicode(byte));
        }
        break;
      case TextForm::kUtf8:
        // Bytes 1-31 and 127 show the PC's symbol glyphs, which are
        // printable characters.
        AppendUtf8(text, Cp437ToUnicode(byte));
        break;
      case TextForm::kAscii:
        text.push_back(Cp437ToAscii(byte));
        break;
    }
  }
  return text;
}

TextForm LocaleTextForm() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? TextForm::kUtf8
                                                                  : TextForm::kAscii;
}

std::string ScreenForShell(const Screen& screen, TextForm form, bool every_row) {
  int last = Screen::kRows;
  if (!every_row) {
    while (last > 0 && RowForShell(screen, last, form).empty()) --last;
  }
  std::string text;
  for (int row = 1; row <= last; ++row) {
    text += RowForShell(screen, row, form);
    text.push_back('\n');
  }
  return text;
}

}  // namespace zambbs::host
