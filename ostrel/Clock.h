// The gap between a public world-time service's clock and the device clock, asked for once when the
// component starts, and the "minutes:seconds" text of the ad prize counters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"

namespace Ostrel {

class Clock : public Component {
 public:
  COMPONENT_CLONE(Clock)

  // The world-time service's reply.
  struct MyTime {
    std::int64_t datetime = 0;  // the service's date and time, on the device's local clock, in ticks

    // Reads {"datetime": "2024-05-01T12:34:56.123456+01:00"}; none when the body does not read so.
    static std::optional<MyTime> Read(std::string_view body);
  };

  // Service time minus device time, in ticks of 100 ns; 0 until a query succeeds.
  static inline std::int64_t delta = 0;
  static inline Notification<std::int64_t> deltaActualized;

  // 65 gives "01:05", 6000 gives "100:00".
  static std::string SecondsToText(int seconds);

  // Takes a successful reply of the world-time service: sets `delta` and raises `deltaActualized`.
  // A body that does not read as `MyTime` changes nothing and returns false.
  static bool ApplyWorldTimeReply(std::string_view body);

  // The one world-time request: a GET of the configured service address followed by this path.
  static constexpr std::string_view kWorldTimePath = "/api/timezone/Europe/London";
  static constexpr int kWorldTimeTimeoutSeconds = 5;

  // The world-time request, run once from Start: a GET of the setting "server.world_time_url" followed
  // by the path above, within the time limit. A failed, timed-out or unreadable answer changes nothing
  // (a warning is logged) and is not retried.
  void QueryWorldTime();

 protected:
  void Start() override;
};

}  // namespace Ostrel
