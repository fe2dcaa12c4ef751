// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/scripted_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace zambbs::host {
namespace {

// A pipe whose read end is the keyboard's input.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    CloseWriteEnd();
  }
  int read_end() const { return fds_[0]; }
  // The bytes wait in the pipe until the keyboard reads them, in this same thread, so one call
  // must fit the pipe's capacity or it would block. The longest feed here is 10000 bytes.
  void Feed(std::string_view bytes) {
    EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the write end is what lets the reader see the end of input. The -1 makes a second
  // call, such as the destructor's, do nothing.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Every key the keyboard gives until the input ends.
std::vector<std::string> AllKeys(std::string_view input) {
  Pipe pipe;
  pipe.Feed(input);
  pipe.CloseWriteEnd();
  ScriptedKeyboard keyboard(pipe.read_end());
  std::vector<std::string> keys;
  while (true) {
    // Waits without limit, which cannot hang here because the write end is already closed.
    Result<std::string> key = keyboard.NextKey(-1);
    if (!key.ok()) {
      EXPECT_EQ(key.fault().kind, FaultKind::kInputPastEnd);
      EXPECT_EQ(key.fault().path, "");
      return keys;
    }
    keys.push_back(key.value());
  }
}

using Keys = std::vector<std::string>;

TEST(ScriptedKeyboard, EachByteIsAKeyAndLineEndsAreEnter) {
  EXPECT_EQ(AllKeys(""), Keys{});
  EXPECT_EQ(AllKeys("ab"), (Keys{"a", "b"}));
  EXPECT_EQ(AllKeys("\r\n"), (Keys{"\r"}));
  EXPECT_EQ(AllKeys("\n"), (Keys{"\r"}));
  EXPECT_EQ(AllKeys("\n\r"), (Keys{"\r", "\r"}));
  // The second CR takes the first LF with it; the LF after that stands alone and is an Enter of
  // its own, so four bytes give three keys.
  EXPECT_EQ(AllKeys("\r\r\n\n"), (Keys{"\r", "\r", "\r"}));
  EXPECT_EQ(AllKeys("q\r\nx"), (Keys{"q", "\r", "x"}));
  EXPECT_EQ(AllKeys(std::string("\0\x48", 2)), (Keys{std::string(1, '\0'), "H"}));
  std::string many(10000, 'k');
  EXPECT_EQ(AllKeys(many).size(), many.size());
}

TEST(ScriptedKeyboard, WaitsOnlyAsLongAsAsked) {
  Pipe pipe;
  ScriptedKeyboard keyboard(pipe.read_end());
  // Nothing to read while the pipe is open is an ok result with no key, unlike the fault given at
  // the end of input.
  Result<std::string> none = keyboard.NextKey(0);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), "");
  // The LF of a CR LF that arrives later still belongs to the CR.
  pipe.Feed("\r");
  EXPECT_EQ(keyboard.NextKey(0).value(), "\r");
  EXPECT_EQ(keyboard.NextKey(0).value(), "");
  pipe.Feed("\nz");
  EXPECT_EQ(keyboard.NextKey(0).value(), "z");
  pipe.CloseWriteEnd();
  EXPECT_FALSE(keyboard.NextKey(0).ok());
  EXPECT_FALSE(keyboard.NextKey(-1).ok()) << "the end stays";
}

TEST(ScriptedKeyboard, KeepsThePresentedScreenAndCountsBeeps) {
  Pipe pipe;
  ScriptedKeyboard keyboard(pipe.read_end());
  Screen screen;
  screen.PutText("hello");
  keyboard.Present(screen);
  keyboard.Beep();
  EXPECT_EQ(keyboard.last_screen().RowText(1).substr(0, 5), "hello");
  EXPECT_EQ(keyboard.beeps(), 1);
}

}  // namespace
}  // namespace zambbs::host
