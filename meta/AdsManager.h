// Rewarded videos for the three prize places. This machine has no advertising service: no video is
// ever ready, so every request grants its prize at once, as it does when a video has not loaded.
#pragma once

#include <functional>
#include <string_view>

class AdsManager {
 public:
  enum class AdPlace { Swap = 0, Karma = 1, Coins = 2 };

  static inline bool isInitialized = true;

  // `callback` runs once the reward is earned, here at once.
  static void ShowAd(AdPlace ad, std::function<void()> callback);
  static std::string_view PlaceName(AdPlace ad);
};
