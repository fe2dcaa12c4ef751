// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A terminal and clock for tests: keys come from a queue, presents and beeps
// are counted, and the clock only moves when something pauses on it.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zambbs::testing {

class FakeTerminal : public Terminal {
 public:
  // Each byte is one key; "\r" is ENTER.
  void TypeKeys(std::string_view keys);
  // One extended key: byte 0 then the scan code.
  void TypeExtended(uint8_t scan_code);

  void Present(const Screen& screen) override;
  void Beep() override { ++beeps; }
  // No keys left gives "Input past end of file", as the scripted keyboard does.
  Result<std::string> NextKey(int timeout_ms) override;

  int beeps = 0;
  int presents = 0;
  Screen last_presented;
  std::deque<std::string> keys;
};

class FakeClock : public TickClock {
 public:
  uint32_t Ticks() override { return now; }
  void SleepTicks(uint32_t ticks) override {
    slept += ticks;
    now = static_cast<uint32_t>((uint64_t{now} + ticks) % kTicksPerDay);
  }
  uint32_t now = 0;
  uint64_t slept = 0;
};

}  // namespace zambbs::testing
