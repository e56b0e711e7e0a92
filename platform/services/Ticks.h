// Date and time as the game counts it: ticks of 100 ns since 0001-01-01 00:00 (the saved game's
// timestamp, the ad cooldown's stored time, file times). Conversions from the system clock and "now".
#pragma once

#include <chrono>
#include <cstdint>

class DateTimeTicks {
 public:
  using Ticks = std::int64_t;
  using Duration = std::chrono::duration<Ticks, std::ratio<1, 10'000'000>>;

  static constexpr Ticks kTicksPerSecond = 10'000'000;
  static constexpr Ticks kTicksPerDay = 86'400 * kTicksPerSecond;
  // 1970-01-01 00:00 UTC, the system clock's epoch.
  static constexpr Ticks kUnixEpoch = 621'355'968'000'000'000;
  // The earliest and the latest representable moments (0001-01-01 and the last tick of 9999-12-31).
  static constexpr Ticks kMinValue = 0;
  static constexpr Ticks kMaxValue = 3'155'378'975'999'999'999;

  // Rounds towards the past, so a moment a fraction of a tick before the epoch is kUnixEpoch - 1.
  static Ticks FromSystemClock(std::chrono::system_clock::time_point at) {
    return kUnixEpoch + std::chrono::floor<Duration>(at.time_since_epoch()).count();
  }
  static std::chrono::system_clock::time_point ToSystemClock(Ticks ticks) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Duration(ticks - kUnixEpoch)));
  }
  static Ticks FromUnixSeconds(std::int64_t seconds, std::int64_t nanoseconds = 0) {
    return kUnixEpoch + seconds * kTicksPerSecond + nanoseconds / 100;
  }

  // The current moment in UTC.
  static Ticks UtcNow() { return FromSystemClock(std::chrono::system_clock::now()); }
  // The current moment on the device's local clock (UTC shifted by the local offset, daylight saving included).
  static Ticks LocalNow();
  // The local clock's offset from UTC at the given UTC moment, in ticks.
  static Ticks LocalOffset(std::chrono::system_clock::time_point at);
};
