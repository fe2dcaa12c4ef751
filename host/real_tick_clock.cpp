// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/real_tick_clock.h"

#include <time.h>

#include <cerrno>

#include "host/signals/eintr.h"

namespace zambbs::host {

namespace {

constexpr uint64_t kMicrosPerDay = 86400ull * 1000 * 1000;
constexpr uint64_t kNanosPerSecond = 1000ull * 1000 * 1000;

}  // namespace

uint32_t TicksAtTimeOfDay(uint64_t micros_since_midnight) {
  // Fits in 64 bits: a day's microseconds times the ticks of a day is
  // below 1.4e17.
  uint64_t ticks = micros_since_midnight * TickClock::kTicksPerDay / kMicrosPerDay;
  if (ticks >= TickClock::kTicksPerDay) ticks = TickClock::kTicksPerDay - 1;
  return static_cast<uint32_t>(ticks);
}

uint64_t NanosForTicks(uint32_t ticks) {
  // A tick is 86400 / 1573040 s; whole seconds and the rest are taken
  // apart so that no product overflows.
  uint64_t scaled = uint64_t{ticks} * 86400;
  uint64_t seconds = scaled / TickClock::kTicksPerDay;
  uint64_t rest = scaled % TickClock::kTicksPerDay;
  return seconds * kNanosPerSecond + rest * kNanosPerSecond / TickClock::kTicksPerDay;
}

uint32_t RealTickClock::Ticks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  uint64_t seconds = static_cast<uint64_t>(local.tm_hour) * 3600 +
                     static_cast<uint64_t>(local.tm_min) * 60 + static_cast<uint64_t>(local.tm_sec);
  return TicksAtTimeOfDay(seconds * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000);
}

void RealTickClock::SleepTicks(uint32_t ticks) {
  uint64_t nanos = NanosForTicks(ticks);
  timespec wait{static_cast<time_t>(nanos / kNanosPerSecond),
                static_cast<long>(nanos % kNanosPerSecond)};
  timespec left{};
  // Interrupted, it sleeps what was left.
  RetryOnEintr([&] {
    const int slept = nanosleep(&wait, &left);
    if (slept != 0) wait = left;
    return slept;
  });
}

}  // namespace zambbs::host
