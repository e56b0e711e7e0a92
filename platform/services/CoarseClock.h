// A monotonic clock read at the frame loop's pace to tell whether writes kept for a moment are due: its
// few milliseconds of grain suit delays of a tenth of a second, and a read costs a load from memory where
// the precise clock may cost a call into the kernel on a virtual machine.
#pragma once

#include <chrono>
#include <ctime>

struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec reading{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &reading) == 0) {
      return time_point(std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec));
    }
#endif
    return time_point(std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
  }
};
