#include "meta/AdsManager.h"

#include <string>

#include "platform/log/Log.h"

std::string_view AdsManager::PlaceName(AdPlace ad) {
  switch (ad) {
    case AdPlace::Swap:
      return "Swap";
    case AdPlace::Karma:
      return "Karma";
    case AdPlace::Coins:
      return "Coins";
  }
  return "Swap";
}

void AdsManager::ShowAd(AdPlace ad, std::function<void()> callback) {
  Log::Info("AdRequested_" + std::string(PlaceName(ad)) + ": no video ready, granting at once");
  if (callback) callback();
}
