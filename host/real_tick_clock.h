// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BIOS tick count from the host's local time of day, and pauses that
// really sleep.

#include <cstdint>

#include "console/terminal.h"

namespace zambbs::host {

// The tick count at this time of day: microseconds since local midnight.
// A leap second's extra moment stays on the last tick of the day.
uint32_t TicksAtTimeOfDay(uint64_t micros_since_midnight);

// How long a pause of ticks lasts, in nanoseconds.
uint64_t NanosForTicks(uint32_t ticks);

class RealTickClock final : public TickClock {
 public:
  uint32_t Ticks() override;
  void SleepTicks(uint32_t ticks) override;
};

}  // namespace zambbs::host
