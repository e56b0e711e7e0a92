/*
 * Checks the conversion between system_clock moments and ticks of 100 nanoseconds in both
 * directions, then the local offset under fixed time zones. The zone checks depend on the
 * process-wide TZ variable, so each one holds a scope guard while it asks. The first guard is gone
 * before the second is made, so the two zones do not nest.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/services/Ticks.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(DateTimeTicks, SystemClockMomentsMapToTicks) {
  struct Case {
    const char* name;
    system_clock::time_point at;
    DateTimeTicks::Ticks ticks;
  };
  const Case cases[] = {
      {"unix epoch", sys_days{1970y / 1 / 1}, 621355968000000000},
      {"millennium", sys_days{2000y / 1 / 1}, 630822816000000000},
      {"leap day", sys_days{2024y / 2 / 29} + 12h + 30min + 15s, 638448066150000000},
      {"sub-second", sys_days{2020y / 1 / 1} + 123456700ns, 637134336001234567},
      {"just before the epoch", sys_days{1970y / 1 / 1} - 100ns, 621355967999999999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeTicks::FromSystemClock(c.at), c.ticks) << c.name;
    EXPECT_EQ(DateTimeTicks::ToSystemClock(c.ticks), c.at) << c.name;
  }
  // 123456789 ns hold 1234567 whole ticks; the last 89 ns are lost.
  EXPECT_EQ(DateTimeTicks::FromUnixSeconds(1577836800, 123456789), 637134336001234567) << "below a tick is dropped";
}

// Sets TZ for the scope and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied because setenv may invalidate the pointer from getenv. An empty
    // optional means TZ was unset, which the destructor restores as unset.
    if (const char* old = getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

TEST(DateTimeTicks, LocalTimeFollowsTheZoneAndDaylightSaving) {
  {
    // Daylight saving runs from the second Sunday of March to the first Sunday of November, so
    // January gives -5 hours and July -4.
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(DateTimeTicks::LocalOffset(sys_days{2024y / 1 / 15}), -5 * 3600 * DateTimeTicks::kTicksPerSecond);
    EXPECT_EQ(DateTimeTicks::LocalOffset(sys_days{2024y / 7 / 15}), -4 * 3600 * DateTimeTicks::kTicksPerSecond);
  }
  {
    // POSIX writes the offset west of Greenwich: this zone is three hours ahead of UTC.
    ScopedTimeZone zone("MSK-3");
    // The two clocks are read one after the other, hence the tolerance of one second.
    const auto difference = DateTimeTicks::LocalNow() - DateTimeTicks::UtcNow();
    EXPECT_NEAR(static_cast<double>(difference), 3.0 * 3600 * DateTimeTicks::kTicksPerSecond,
                static_cast<double>(DateTimeTicks::kTicksPerSecond));
  }
}

}  // namespace
