// The game's tick source: one tick per `tickTime` seconds of scaled time, counted in `ticks` for the whole
// run. `EveryTick` drives the ad prize counters and tick actions; `TenthTick` follows on every tenth tick.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"

namespace Ostrel {

class TickingMachine : public Component {
 public:
  COMPONENT_CLONE(TickingMachine)

  // Ticks since the program started; never reset.
  static inline std::uint64_t ticks = 0;
  static inline Notification<> EveryTick;
  static inline Notification<> TenthTick;

  // Performs one tick at once.
  static void OneMoreTick();

  float tickTime = 1.0f;  // the tick period, seconds
  float time = 0.0f;      // accumulated towards the next tick

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace Ostrel
