// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/fakes/fake_terminal.h"

namespace zambbs {
namespace {

using testing::FakeClock;
using testing::FakeTerminal;

constexpr uint8_t kHome = 71;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kUp = 72;

class LineInput : public ::testing::Test {
 protected:
  void SetUp() override {
    console.SetColours(6, 0, 0);
    console.ClearScreen();
  }
  // Types the keys, then ENTER, and reads the line.
  std::string Read(std::string_view prompt = "") {
    terminal.TypeKeys("\r");
    Result<std::string> line = console.ReadKeyboardLine(prompt);
    EXPECT_TRUE(line.ok());
    return line.ok() ? line.value() : std::string("<fault>");
  }
  void Keys(std::string_view keys) { terminal.TypeKeys(keys); }
  void Key(uint8_t scan) { terminal.TypeExtended(scan); }

  FakeTerminal terminal;
  FakeClock clock;
  Console console{terminal, clock};
  Screen& screen = console.screen();
};

TEST_F(LineInput, PromptThenTypedTextEchoedInTheCurrentColours) {
  console.PlaceCursor(4, 1);
  Keys("hello");
  EXPECT_EQ(Read("Your choice? "), "hello");
  EXPECT_EQ(screen.RowText(4).substr(0, 18), "Your choice? hello");
  EXPECT_EQ(screen.AttrAt(4, 14), 6);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST_F(LineInput, EmptyLineAndBlanksAtBothEnds) {
  EXPECT_EQ(Read(), "");
  Keys("  a b  ");
  EXPECT_EQ(Read(), "  a b  ");
}

// The key text of an extended key: byte 0, then the scan code.
std::string Ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST_F(LineInput, EditingKeys) {
  struct Case {
    const char* name;
    // Each entry is either one extended key or a run of ordinary keys.
    std::vector<std::string> keys;
    const char* expected;
  };
  const Case cases[] = {
      {"backspace", {"abc\b"}, "ab"},
      {"rubout", {"abc\x7f\x7f"}, "a"},
      {"backspace at start", {"\bx"}, "x"},
      {"left and insert", {"ac", Ext(kLeft), "b"}, "abc"},
      {"home and insert", {"bc", Ext(kHome), "a"}, "abc"},
      {"end after home", {"ab", Ext(kHome), Ext(kEnd), "c"}, "abc"},
      {"delete under cursor", {"axbc", Ext(kHome), Ext(kRight), Ext(kDelete)}, "abc"},
      {"delete at end does nothing", {"ab", Ext(kDelete)}, "ab"},
      {"left stops at start", {"b", Ext(kLeft), Ext(kLeft), "a"}, "ab"},
      {"right stops at end", {"a", Ext(kRight), "b"}, "ab"},
      {"backspace in the middle", {"abxc", Ext(kLeft), "\b"}, "abc"},
      {"other keys ignored", {"a\x1b\t\x01", Ext(kUp), Ext(59), "b"}, "ab"},
      {"code page bytes typed", {"\x82t\xe9"}, "\x82t\xe9"},
  };
  for (const Case& c : cases) {
    for (const std::string& keys : c.keys) {
      if (keys.size() == 2 && keys[0] == '\0') {
        Key(static_cast<uint8_t>(keys[1]));
      } else {
        Keys(keys);
      }
    }
    EXPECT_EQ(Read(), c.expected) << c.name;
  }
}

TEST_F(LineInput, ScreenShowsTheEditedLineWithoutLeftovers) {
  console.PlaceCursor(6, 46);
  Keys("abcdef");
  Key(kHome);
  Key(kDelete);
  Key(kDelete);
  EXPECT_EQ(Read(), "cdef");
  EXPECT_EQ(screen.RowText(6).substr(45, 8), "cdef    ");
}

TEST_F(LineInput, CursorShowsWhileTyping) {
  Keys("ab");
  Key(kLeft);
  terminal.TypeKeys("\r");
  ASSERT_TRUE(console.ReadKeyboardLine("").ok());
  // Every keystroke showed the screen again; the last one before ENTER had
  // the cursor visible on the "b".
  EXPECT_GE(terminal.presents, 4);
  EXPECT_TRUE(terminal.last_presented.CursorVisible());
  EXPECT_EQ(terminal.last_presented.CursorCol(), 2);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST_F(LineInput, LongestLineIs255BytesAndFurtherTypingBeeps) {
  Keys(std::string(260, 'z'));
  EXPECT_EQ(Read(), std::string(255, 'z'));
  EXPECT_EQ(terminal.beeps, 5);
  // 255 bytes run over four rows; the cursor goes to the row after them.
  EXPECT_EQ(screen.RowText(4).substr(0, 15), std::string(15, 'z'));
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(LineInput, LineOnRow24ScrollsAndRow25StaysAlone) {
  console.PlaceCursor(25, 1);
  screen.PutText("status");
  console.PlaceCursor(1, 1);
  screen.PutText("top");
  console.PlaceCursor(24, 75);
  Keys("0123456789");
  EXPECT_EQ(Read("> "), "0123456789");
  // The prompt and line started on row 24 and ran on; rows scrolled twice:
  // once for the line's second row, once for the line end.
  EXPECT_EQ(screen.RowText(22).substr(74), "> 0123");
  EXPECT_EQ(screen.RowText(23).substr(0, 6), "456789");
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "status");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(LineInput, EndOfTheKeyboardIsTheFault) {
  Keys("ab");
  Result<std::string> line = console.ReadKeyboardLine("? ");
  ASSERT_FALSE(line.ok());
  EXPECT_EQ(line.fault().message(), "Input past end of file");
  EXPECT_FALSE(screen.CursorVisible());
}

}  // namespace
}  // namespace zambbs
