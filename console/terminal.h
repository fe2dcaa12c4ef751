// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam to the keyboard and display of the machine. The host implements it
// with a real terminal or a scripted keyboard; tests use a recording fake.

#include <string>

#include "base/result.h"
#include "console/screen.h"

namespace zambbs {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Show the screen model as it now stands (cells, attributes, cursor).
  virtual void Present(const Screen& screen) = 0;
  // Sound the bell: nothing shown, the cursor does not move.
  virtual void Beep() = 0;
  // The next key, waiting at most timeout_ms milliseconds (0: do not wait,
  // negative: wait without limit), as its key text (console/keys.h): one
  // byte for an ordinary key, 0 and the scan code for an extended key. The
  // empty text when no key came in time. The fault "Input past end of file"
  // when the keyboard has no more keys to give.
  virtual Result<std::string> NextKey(int timeout_ms) = 0;
};

// The BIOS tick clock: 1,573,040 ticks a day, restarting at 0 at midnight.
class TickClock {
 public:
  static constexpr uint32_t kTicksPerDay = 1573040;
  virtual ~TickClock() = default;
  virtual uint32_t Ticks() = 0;
  // Sleep about this many ticks (a fake clock just advances).
  virtual void SleepTicks(uint32_t ticks) = 0;
};

}  // namespace zambbs
