/*
 * Renders the screen model as plain text, row by row. ScreenForShell settles which row comes last,
 * then RowForShell trims each row and converts its bytes, with AppendUtf8 encoding them for the
 * UTF-8 form. Nothing is kept between calls, and rows are counted from 1.
 */
#include "host/screen_text.h"

#include "host/cp437.h"

namespace zambbs::host {

// The lead byte tells the length and each later byte carries six bits: U+2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string RowForShell(const Screen& screen, int row, TextForm form) {
  std::string bytes = screen.RowText(row);
  size_t end = bytes.size();
  auto is_trailing_blank = [form](char c) {
    return c == ' ' || (form != TextForm::kRawBytes && c == '\0');
  };
  while (end > 0 && is_trailing_blank(bytes[end - 1])) --end;
  bytes.resize(end);
  if (form == TextForm::kRawBytes) return bytes;

  std::string text;
  text.reserve(form == TextForm::kUtf8 ? end * 3 : end);
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (form == TextForm::kUtf8) {
      AppendUtf8(text, Cp437ToUnicode(byte));
    } else {
      text.push_back(Cp437ToAscii(byte));
    }
  }
  return text;
}

std::string ScreenForShell(const Screen& screen, TextForm form, bool every_row) {
  int last = Screen::kRows;
  // Emptiness is judged after trimming in this form, so a row of NULs counts as blank except in
  // kRawBytes. Blank rows above the last one stay as bare line ends; a wholly blank screen gives
  // an empty string.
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
