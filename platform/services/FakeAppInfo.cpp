/*
 * Records requested addresses and shares in memory; only an address that passes IsOpenableUrl is
 * recorded.
 */
#include "platform/services/FakeAppInfo.h"

bool FakeAppInfo::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) return false;
  openedUrls.emplace_back(url);
  return true;
}

void FakeAppInfo::Share(std::string_view text, std::string_view imagePath) {
  shares.push_back({std::string(text), std::string(imagePath)});
}
