// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zambbs {
namespace {

// DOS text as messages write it: the code page's characters in UTF-8, its
// control bytes escaped; a backslash stays.
TEST(OutsideText, DosTextInUtf8WithItsControlBytesEscaped) {
  struct Case {
    std::string_view dos;
    std::string_view message;
  };
  const Case cases[] = {
      {"C:\\TEMP\\X", "C:\\TEMP\\X"},
      {"C:\\\x1b[31mX", "C:\\\\x1b[31mX"},
      {"\x01\x1f\x7f\n\r", "\\x01\\x1f\\x7f\\x0a\\x0d"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      // 0x80 to 0x9F are letters and signs in the code page, never C1: 0x9B
      // is the cent sign, not the one-byte CSI.
      {"CAF\x82\x9B", "CAF\u00e9\u00a2"},
      {"\x80\x9f\xff", "\u00c7\u0192\u00a0"},
      // The UTF-8 form of a C1 character is two CP437 letters.
      {"\xc2\x9b"
       "2J",
       "\u252c\u00a2"
       "2J"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosTextForMessage(c.dos), c.message) << ::testing::PrintToString(std::string(c.dos));
  }
}

// Host text as messages write it, and as the screen's code page shows it.
TEST(OutsideText, HostTextAsItIsWhereValidControlsAndBrokenBytesEscaped) {
  struct Case {
    std::string_view bytes;
    std::string_view message;
    std::string_view screen;
  };
  const Case cases[] = {
      {"/srv/disc.iso", "/srv/disc.iso", "/srv/disc.iso"},
      {"jos\xc3\xa9.iso", "jos\xc3\xa9.iso", "jos\x82.iso"},
      // A character the code page lacks: as it is, but escaped on the screen.
      {"\xe6\x97\xa5.iso", "\xe6\x97\xa5.iso", "\\xe6\\x97\\xa5.iso"},
      {"\xf0\x9f\x92\xbf", "\xf0\x9f\x92\xbf", "\\xf0\\x9f\\x92\\xbf"},
      // C0, DEL and C1, the one-byte CSI, and sequences that are not UTF-8.
      {"a\x1b[2J\x07\x7f", "a\\x1b[2J\\x07\\x7f", "a\\x1b[2J\\x07\\x7f"},
      {"a\xc2\x9b"
       "2J\xc2\x80\xc2\x9f",
       "a\\xc2\\x9b"
       "2J\\xc2\\x80\\xc2\\x9f",
       "a\\xc2\\x9b"
       "2J\\xc2\\x80\\xc2\\x9f"},
      {"a\x9b"
       "2J\x80",
       "a\\x9b"
       "2J\\x80",
       "a\\x9b"
       "2J\\x80"},
      {"\xc3(\xe2\x82\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xff\xc3",
       "\\xc3(\\xe2\\x82\\xc0\\x80\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xff\\xc3",
       "\\xc3(\\xe2\\x82\\xc0\\x80\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xff\\xc3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(HostTextForMessage(c.bytes), c.message);
    EXPECT_EQ(HostTextForScreen(c.bytes), c.screen);
  }
}

// A long text is shown as its first kShownBytes bytes and the cut mark; a
// host character that would end past them is left out whole, and a text of
// exactly kShownBytes is shown whole.
TEST(OutsideText, ALongTextShowsItsStartAndTheCutMark) {
  const std::string exact(kShownBytes, 'A');
  EXPECT_EQ(DosTextForMessage(exact), exact);
  EXPECT_EQ(HostTextForMessage(exact), exact);
  EXPECT_EQ(HostTextForScreen(exact), exact);
  EXPECT_EQ(DosTextForScreen(exact), exact);

  const std::string huge(10 << 20, '\\');
  const std::string shown = std::string(kShownBytes, '\\') + std::string(kCutMark);
  EXPECT_EQ(DosTextForMessage(huge), shown);
  EXPECT_EQ(HostTextForMessage(huge), shown);
  EXPECT_EQ(HostTextForScreen(huge), shown);
  EXPECT_EQ(DosTextForScreen(huge), shown);

  // An e-acute whose second byte would be byte kShownBytes + 1.
  const std::string host = std::string(kShownBytes - 1, 'a') + "\xc3\xa9z";
  EXPECT_EQ(HostTextForMessage(host), std::string(kShownBytes - 1, 'a') + std::string(kCutMark));
  // Escapes make the message longer, never the part of the text shown.
  const std::string controls(kShownBytes + 1, '\x1b');
  std::string escaped;
  for (size_t i = 0; i < kShownBytes; ++i) escaped += "\\x1b";
  EXPECT_EQ(DosTextForMessage(controls), escaped + std::string(kCutMark));
  EXPECT_EQ(HostTextForMessage(controls), escaped + std::string(kCutMark));
}

}  // namespace
}  // namespace zambbs
