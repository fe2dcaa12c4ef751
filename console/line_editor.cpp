// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "console/console.h"
#include "console/keys.h"

// Keyboard line input: the prompt, then a line typed and edited at the
// cursor on the screen model, ended by ENTER.

namespace zambbs {

namespace {

constexpr size_t kLongestLine = 255;

// The line being typed and where it stands on the screen. Positions are
// counted as cells from the top left corner (row 1, column 1 is 0).
class LineEditor {
 public:
  explicit LineEditor(Screen& screen)
      : screen_(screen),
        start_((screen.CursorRow() - 1) * Screen::kCols + (screen.CursorCol() - 1)),
        // A line typed in the scrolling rows may scroll them; one typed on
        // row 25 stays there and is cut at its end.
        limit_(screen.CursorRow() <= Screen::kScrollRows ? Screen::kScrollRows * Screen::kCols
                                                         : Screen::kRows * Screen::kCols) {}

  const std::string& line() const { return line_; }

  // Applies one key; true when it was refused and deserves a beep.
  bool Apply(const std::string& key) {
    if (std::optional<uint8_t> scan = ScanCodeOf(key)) {
      ApplyExtended(*scan);
      return false;
    }
    if (key.size() != 1) return false;
    char c = key[0];
    if (c == kKeyBackspace || c == kKeyRubout) {
      if (cursor_ == 0) return false;
      --cursor_;
      line_.erase(cursor_, 1);
      return false;
    }
    if (static_cast<unsigned char>(c) < 32) return false;
    if (line_.size() >= kLongestLine) return true;
    line_.insert(cursor_, 1, c);
    ++cursor_;
    return false;
  }

  // Puts the line on the screen, blanks what a shorter line left behind and
  // places the cursor; scrolls rows 1 to 24 first when the line would run
  // past row 24.
  void Draw() {
    int needed = start_ + static_cast<int>(std::max(line_.size(), shown_));
    while (needed >= limit_ && limit_ == Screen::kScrollRows * Screen::kCols &&
           start_ >= Screen::kCols) {
      screen_.SetCursor(Screen::kScrollRows, 1);
      screen_.NewLine();
      start_ -= Screen::kCols;
      needed -= Screen::kCols;
    }
    for (size_t i = 0; i < std::max(line_.size(), shown_); ++i) {
      int cell = start_ + static_cast<int>(i);
      if (cell >= limit_) break;
      MoveTo(cell);
      screen_.PutByte(i < line_.size() ? static_cast<uint8_t>(line_[i]) : ' ');
    }
    shown_ = line_.size();
    MoveTo(std::min(start_ + static_cast<int>(cursor_), limit_ - 1));
  }

  // Leaves the cursor at column 1 of the row after the line.
  void Finish() {
    int end = start_ + static_cast<int>(line_.size());
    if (!line_.empty() && end % Screen::kCols == 0) --end;
    MoveTo(std::min(end, limit_ - 1));
    screen_.NewLine();
  }

 private:
  void ApplyExtended(uint8_t scan) {
    switch (scan) {
      case kScanLeft:
        if (cursor_ > 0) --cursor_;
        return;
      case kScanRight:
        if (cursor_ < line_.size()) ++cursor_;
        return;
      case kScanHome:
        cursor_ = 0;
        return;
      case kScanEnd:
        cursor_ = line_.size();
        return;
      case kScanDelete:
        if (cursor_ < line_.size()) line_.erase(cursor_, 1);
        return;
      default:
        return;
    }
  }

  void MoveTo(int cell) { screen_.SetCursor(cell / Screen::kCols + 1, cell % Screen::kCols + 1); }

  Screen& screen_;
  int start_ = 0;
  int limit_ = 0;
  std::string line_;
  size_t cursor_ = 0;
  size_t shown_ = 0;
};

}  // namespace

Result<std::string> Console::ReadKeyboardLine(std::string_view prompt) {
  if (!prompt.empty()) channel_.WriteBytes(prompt);
  LineEditor editor(screen_);
  screen_.SetCursorVisible(true);
  editor.Draw();
  for (;;) {
    Present();
    Result<std::string> key = terminal_.NextKey(-1);
    if (!key.ok()) {
      screen_.SetCursorVisible(false);
      return key.fault();
    }
    if (key.value() == OrdinaryKeyText(kKeyEnter)) break;
    if (editor.Apply(key.value())) Beep();
    editor.Draw();
  }
  editor.Finish();
  screen_.SetCursorVisible(false);
  return editor.line();
}

}  // namespace zambbs
