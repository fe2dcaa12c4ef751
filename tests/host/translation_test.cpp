// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/screen.h"
#include "host/files/errno_faults.h"
#include "host/real_tick_clock.h"
#include "host/terminal/colour_map.h"
#include "host/terminal/cp437.h"
#include "host/terminal/curses_include.h"
#include "host/terminal/key_text.h"
#include "host/terminal/screen_text.h"

namespace zambbs::host {
namespace {

std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(KeyTextFor, FunctionKeysGiveScanCodes) {
  const std::pair<int, std::string> cases[] = {
      {KEY_UP, Extended(72)},    {KEY_DOWN, Extended(80)}, {KEY_LEFT, Extended(75)},
      {KEY_RIGHT, Extended(77)}, {KEY_HOME, Extended(71)}, {KEY_END, Extended(79)},
      {KEY_DC, Extended(83)},    {KEY_IC, Extended(82)},   {KEY_PPAGE, Extended(73)},
      {KEY_NPAGE, Extended(81)}, {KEY_F(1), Extended(59)}, {KEY_F(10), Extended(68)},
      {KEY_ENTER, "\r"},         {KEY_BACKSPACE, "\x08"},  {KEY_MOUSE, ""},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(KeyTextFor(true, static_cast<uint32_t>(code)), text) << code;
  }
}

TEST(KeyTextFor, TypedCharacters) {
  const std::pair<uint32_t, std::string> cases[] = {
      {'a', "a"},          {'Q', "Q"},          {'\r', "\r"},        {'\n', "\r"},
      {127, "\x08"},       {8, "\x08"},         {27, "\x1b"},        {9, "\t"},
      {U'\u00E9', "\x82"}, {U'\u2591', "\xb0"}, {U'\u00A0', "\xff"}, {U'\u20AC', ""},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(KeyTextFor(false, code), text) << code;
  }
}

// What the assembler gives for these bytes, in order: each character, and
// '!' for each invalid unit. With abandon, the bytes end there (no more came
// in time).
std::u32string Assemble(std::string_view bytes, bool abandon = false) {
  Utf8Assembler assembler;
  std::u32string units;
  auto take_all = [&] {
    while (std::optional<TypedUnit> unit = assembler.Take()) {
      units.push_back(unit->valid ? unit->character : U'!');
    }
  };
  for (char byte : bytes) {
    assembler.Push(static_cast<uint8_t>(byte));
    take_all();
  }
  if (abandon) {
    assembler.Abandon();
    take_all();
  }
  EXPECT_FALSE(assembler.InProgress()) << "bytes left waiting";
  return units;
}

TEST(Utf8Assembler, PutsTypedBytesBackTogether) {
  EXPECT_EQ(Assemble("ab\r"), U"ab\r");
  EXPECT_EQ(Assemble("\xC3\xA9"), U"\u00E9");
  EXPECT_EQ(Assemble("\xE2\x96\x91x"), U"\u2591x");
  EXPECT_EQ(Assemble("\xF0\x9F\x98\x80"), U"\U0001F600");
  EXPECT_EQ(Assemble("\xF4\x8F\xBF\xBF"), U"\U0010FFFF");
}

// A byte that is not UTF-8 is given as invalid at once, and the keys typed
// right after it come through whole: a terminal sends bytes of its own
// character set, or a stray byte, without any continuation.
TEST(Utf8Assembler, InvalidBytesAreGivenAtOnceAndLoseNothingAfterThem) {
  const std::pair<std::string_view, std::u32string_view> cases[] = {
      {"\xFF"
       "ab",
       U"!ab"},  // never a UTF-8 byte
      {"\xC3"
       "ab",
       U"!ab"},                      // a lead byte with no continuation
      {"\xC3\xC3\xA9", U"!\u00E9"},  // a lead byte cut short by the next lead
      {"\xA9q", U"!q"},              // a continuation with nothing before it
      {"\xE2\x96q", U"!q"},          // three bytes cut short after two
      {"\xF0\x9F\x98\r", U"!\r"},    // four cut short, ENTER still ENTER
      {"\xC0\x80z", U"!!z"},         // C0 never begins a character; 80 then stands alone
      {"\xE0\x80\x80z", U"!z"},      // an overlong form of three bytes
      {"\xED\xA0\x80z", U"!z"},      // a surrogate
      {"\xF4\x90\x80\x80z", U"!z"},  // past U+10FFFF
      {"\xF8\xFE\x1b", U"!!\x1b"},   // F5 to FF, each its own; ESC after
  };
  for (const auto& [bytes, units] : cases) {
    EXPECT_EQ(Assemble(bytes), units) << ::testing::PrintToString(std::string(bytes));
  }
}

TEST(Utf8Assembler, ACharacterThatGetsNoMoreBytesIsInvalid) {
  EXPECT_EQ(Assemble("\xC3", true), U"!");
  EXPECT_EQ(Assemble("a\xE2\x96", true), U"a!");
  // Abandoning with nothing in progress gives nothing.
  EXPECT_EQ(Assemble("a", true), U"a");
}

TEST(Cp437, GlyphsAndTheWayBack) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0x80), U'\u00C7');
  EXPECT_EQ(Cp437ToUnicode(0xC4), U'\u2500');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  for (int byte = 128; byte < 256; ++byte) {
    std::optional<uint8_t> back = UnicodeToCp437High(Cp437ToUnicode(static_cast<uint8_t>(byte)));
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
  EXPECT_FALSE(UnicodeToCp437High(U'a').has_value());
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int byte = 0; byte < 256; ++byte) {
    char c = Cp437ToAscii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(c >= 32 && c < 127) << byte;
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(c, byte);
    }
  }
  const std::pair<uint8_t, char> cases[] = {
      {0x00, ' '}, {0x82, 'e'}, {0x8E, 'A'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'},
      {0xCD, '-'}, {0xC5, '+'}, {0xDA, '+'}, {0xD9, '+'}, {0xDB, '#'}, {0xFF, ' '},
  };
  for (const auto& [byte, c] : cases) EXPECT_EQ(Cp437ToAscii(byte), c) << int{byte};
}

TEST(LookForAttribute, PcColoursByName) {
  EXPECT_EQ(TerminalColourForPc(0), COLOR_BLACK);
  EXPECT_EQ(TerminalColourForPc(1), COLOR_BLUE);
  EXPECT_EQ(TerminalColourForPc(2), COLOR_GREEN);
  EXPECT_EQ(TerminalColourForPc(3), COLOR_CYAN);
  EXPECT_EQ(TerminalColourForPc(4), COLOR_RED);
  EXPECT_EQ(TerminalColourForPc(5), COLOR_MAGENTA);
  EXPECT_EQ(TerminalColourForPc(6), COLOR_YELLOW);
  EXPECT_EQ(TerminalColourForPc(7), COLOR_WHITE);
}

TEST(LookForAttribute, Attributes) {
  struct Case {
    uint8_t attribute;
    int colours;
    bool terminal_default;
    int foreground;
    int background;
    bool bold;
    bool blink;
  };
  const Case cases[] = {
      {7, 8, true, -1, -1, false, false},                      // the user's colours
      {6, 8, false, COLOR_YELLOW, COLOR_BLACK, false, false},  // the program's brown
      {4, 256, false, COLOR_RED, COLOR_BLACK, false, false},   // the error line
      {0x70, 8, false, COLOR_BLACK, COLOR_WHITE, false, false},
      {0x87, 8, false, COLOR_WHITE, COLOR_BLACK, false, true},
      {30, 8, false, COLOR_YELLOW, COLOR_BLUE, true, false},
      {30, 16, false, COLOR_YELLOW + 8, COLOR_BLUE, false, false},
      {0xFF, 8, false, COLOR_WHITE, COLOR_WHITE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.attribute) + " on " + std::to_string(c.colours));
    CellLook look = LookForAttribute(c.attribute, c.colours);
    EXPECT_EQ(look.terminal_default, c.terminal_default);
    EXPECT_EQ(look.foreground, c.foreground);
    EXPECT_EQ(look.background, c.background);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.blink, c.blink);
  }
}

TEST(ScreenForShell, RowsTrimmedAndConverted) {
  Screen screen;
  screen.SetCursor(1, 1);
  screen.PutText("Thank you   ");
  screen.SetCursor(3, 1);
  screen.PutText("\xC9\xCD\x82");
  screen.PutByte(0);
  EXPECT_EQ(ScreenForShell(screen, TextForm::kUtf8, false), "Thank you\n\n\u2554\u2550\u00e9\n");
  EXPECT_EQ(ScreenForShell(screen, TextForm::kAscii, false), "Thank you\n\n+-e\n");
  // A NUL shows as a blank, so a trailing one goes with the blanks.
  std::string log = ScreenForShell(screen, TextForm::kLog, true);
  EXPECT_EQ(log, "Thank you\n\n\u2554\u2550\u00e9\n" + std::string(22, '\n'));
}

// A typed ESC or other control byte on the screen must not act on the
// terminal or the log viewer that shows the text: the glyph forms show the
// PC's symbol for it, the log's form writes it escaped. A byte of the code
// page above 127 goes to the log as its character: 0x9B raw is a CSI to
// some terminals, and no log of UTF-8 lines holds a stray byte.
TEST(ScreenForShell, ControlBytesNeverComeOutRaw) {
  Screen screen;
  screen.SetCursor(1, 1);
  screen.PutText(
      std::string_view("a\x1b[2Jb\x07\x00"
                       "c\x7f\xB3",
                       11));
  EXPECT_EQ(RowForShell(screen, 1, TextForm::kLog), "a\\x1b[2Jb\\x07\\x00c\\x7f\u2502");
  EXPECT_EQ(RowForShell(screen, 1, TextForm::kUtf8), "a\u2190[2Jb\u2022 c\u2302\u2502");
  EXPECT_EQ(RowForShell(screen, 1, TextForm::kAscii), "a<[2Jb* c?|");
  screen.SetCursor(2, 1);
  screen.PutText(
      "\x9b"
      "2J\x9d\x85\xff");
  EXPECT_EQ(RowForShell(screen, 2, TextForm::kLog),
            "\u00a2"
            "2J\u00a5\u00e0\u00a0");
}

// The host's messages follow the one rule of outside text
// (console/outside_text.h): no C1 byte and no control byte comes out raw.
TEST(OutsideText, NoControlOrC1ByteOfAPathComesOutRaw) {
  const std::string dos =
      "C:\\\x1b]0;T\x07\x9b"
      "2J";
  EXPECT_EQ(DosTextForMessage(dos),
            "C:\\\\x1b]0;T\\x07\u00a2"
            "2J");
  const std::string host =
      "a\xc2\x9b"
      "2J\x9b";
  EXPECT_EQ(HostTextForMessage(host),
            "a\\xc2\\x9b"
            "2J\\x9b");
}

TEST(TickClock, TimeOfDayToTicks) {
  constexpr uint64_t kSecond = 1000000;
  EXPECT_EQ(TicksAtTimeOfDay(0), 0u);
  EXPECT_EQ(TicksAtTimeOfDay(kSecond), 18u);  // 18.2065 ticks a second
  EXPECT_EQ(TicksAtTimeOfDay(3600 * kSecond), 65543u);
  EXPECT_EQ(TicksAtTimeOfDay(86399 * kSecond + 999999), TickClock::kTicksPerDay - 1);
  EXPECT_EQ(TicksAtTimeOfDay(86400 * kSecond + 500000), TickClock::kTicksPerDay - 1);
}

TEST(TickClock, TicksToSleep) {
  EXPECT_EQ(NanosForTicks(0), 0u);
  // The 5-second pause is 90 ticks, about 4.94 s.
  EXPECT_EQ(NanosForTicks(90) / 1000000, 4943u);
  EXPECT_EQ(NanosForTicks(TickClock::kTicksPerDay), 86400ull * 1000000000);
  EXPECT_GT(NanosForTicks(UINT32_MAX), 0u);
}

TEST(FaultFromErrno, Messages) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Path not found"},
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {EFBIG, "Disk full"},
      {EACCES, "Permission denied"},
      {EPERM, "Permission denied"},
      {EROFS, "Permission denied"},
      {EISDIR, "Path/File access error"},
      {EIO, "Device I/O error"},
      {ENAMETOOLONG, "Bad file name"},
      {EINVAL, "Bad file name"},
      {EMFILE, "Device I/O error"},
  };
  for (const auto& [error_number, message] : cases) {
    Fault fault = FaultFromErrno(error_number, "C:\\TEMP\\X");
    EXPECT_EQ(fault.message(), message) << error_number;
    EXPECT_EQ(fault.path, "C:\\TEMP\\X");
  }
}

}  // namespace
}  // namespace zambbs::host
