// The two remote values of the game, "critical_version" and "custom_state". (For now only the
// promotional flag; fetching comes with the start-up work.)
#pragma once

class RemoteConfig {
 public:
  static inline bool CustomName = false;
};
