// Application facts for tests: every fact is a field to set, and every address opened, share and
// clipboard write is kept for the test to read.
#pragma once

#include <string>
#include <vector>

#include "platform/services/IAppInfo.h"

class FakeAppInfo : public IAppInfo {
 public:
  struct ShareRequest {
    std::string text;
    std::string imagePath;
  };

  std::string version = "1.0.0";
  RuntimePlatform platform = RuntimePlatform::Android;
  bool developmentEnvironment = false;
  bool debugBuild = false;
  SystemLanguage language = SystemLanguage::English;
  std::string culture = "en-US";
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string clipboard;
  // The device clock: a fixed moment (2026-01-01 00:00) that tests move.
  std::int64_t localNow = 639'028'224'000'000'000;
  // Addresses accepted by OpenURL (the same rule as on a device; refused ones are not kept).
  std::vector<std::string> openedUrls;
  std::vector<ShareRequest> shares;

  std::string Version() const override { return version; }
  RuntimePlatform Platform() const override { return platform; }
  bool IsDevelopmentEnvironment() const override { return developmentEnvironment; }
  bool IsDebugBuild() const override { return debugBuild; }
  SystemLanguage GetSystemLanguage() const override { return language; }
  std::string CultureName() const override { return culture; }
  NetworkReachability InternetReachability() const override { return reachability; }
  std::int64_t LocalNow() const override { return localNow; }
  bool OpenURL(std::string_view url) override;
  std::string GetClipboard() const override { return clipboard; }
  void SetClipboard(std::string_view text) override { clipboard = std::string(text); }
  void Share(std::string_view text, std::string_view imagePath) override;
};
