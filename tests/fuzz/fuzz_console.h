// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A keyboard and clock for the fuzz targets. The keys come from the input;
// when they run out the keyboard answers "Input past end of file", as the
// scripted keyboard does. The clock never waits: every pause and every
// reading moves it on, so a pause ends at once however it waits.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zambbs::fuzz {

class FuzzTerminal final : public Terminal {
 public:
  // Each byte is one key, except that a 0 byte starts an extended key whose
  // scan code is the next byte; 0 followed by 0 is a wait in which no key
  // comes.
  void TypeKeys(std::string_view bytes);

  void Present(const Screen&) override { ++presents; }
  void Beep() override { ++beeps; }
  Result<std::string> NextKey(int timeout_ms) override;

  int presents = 0;
  int beeps = 0;
  std::deque<std::string> keys;
};

class FuzzClock final : public TickClock {
 public:
  explicit FuzzClock(uint32_t start) : now_(start % kTicksPerDay) {}
  uint32_t Ticks() override {
    uint32_t now = now_;
    Advance(1);
    return now;
  }
  void SleepTicks(uint32_t ticks) override { Advance(ticks); }

 private:
  void Advance(uint32_t ticks) {
    now_ = static_cast<uint32_t>((uint64_t{now_} + ticks) % kTicksPerDay);
  }
  uint32_t now_ = 0;
};

}  // namespace zambbs::fuzz
