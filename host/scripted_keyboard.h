// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard of a run whose standard input is not a terminal: every byte
// read is one key. CR and LF are ENTER, and an LF right after a CR belongs
// to it, so CR LF is one ENTER. When the input has ended, a wait for a key is
// the fault "Input past end of file". Nothing is shown: the screen model is
// only kept, for the report at the end.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace zambbs::host {

class ScriptedKeyboard final : public Terminal {
 public:
  // Reads keys from fd, which stays open and is not closed.
  explicit ScriptedKeyboard(int fd) : fd_(fd) {}
  // Hands out the keys of a fixed text (up to 4096), then ends as an input
  // does.
  explicit ScriptedKeyboard(std::string_view keys)
      : len_(std::min(keys.size(), buffer_.size())), ended_(true) {
    keys.copy(buffer_.data(), len_);
  }

  void Present(const Screen& screen) override { last_screen_ = screen; }
  void Beep() override { ++beeps_; }
  Result<std::string> NextKey(int timeout_ms) override;

  const Screen& last_screen() const { return last_screen_; }
  int beeps() const { return beeps_; }

 private:
  // Waits up to timeout_ms (negative: without limit) for more input and
  // reads what is there. False when nothing came in time.
  Result<bool> Fill(int timeout_ms);

  int fd_ = -1;
  std::array<char, 4096> buffer_{};
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
  bool after_cr_ = false;
  int beeps_ = 0;
  Screen last_screen_;
};

}  // namespace zambbs::host
