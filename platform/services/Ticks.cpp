#include "platform/services/Ticks.h"

#include <ctime>

DateTimeTicks::Ticks DateTimeTicks::LocalOffset(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  // Re-read TZ each time: localtime_r alone may keep the zone it saw first.
  tzset();
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return static_cast<Ticks>(local.tm_gmtoff) * kTicksPerSecond;
}

DateTimeTicks::Ticks DateTimeTicks::LocalNow() {
  const auto now = std::chrono::system_clock::now();
  return FromSystemClock(now) + LocalOffset(now);
}
