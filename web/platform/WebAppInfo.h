// The page's application facts: the web build, the browser's language, whether it is online, and the
// browser's own ways to open an address, copy a text and share.
#pragma once

#include <string>

#include "platform/services/IAppInfo.h"

class WebAppInfo final : public IAppInfo {
 public:
  WebAppInfo();

  std::string Version() const override { return MORVANE_VERSION; }
  RuntimePlatform Platform() const override { return RuntimePlatform::WebGL; }
  bool IsDevelopmentEnvironment() const override { return false; }
  bool IsDebugBuild() const override;
  SystemLanguage GetSystemLanguage() const override { return language_; }
  std::string CultureName() const override { return culture_; }
  NetworkReachability InternetReachability() const override;
  bool OpenURL(std::string_view url) override;
  std::string GetClipboard() const override { return clipboard_; }
  void SetClipboard(std::string_view text) override;
  void Share(std::string_view text, std::string_view imagePath) override;

 private:
  SystemLanguage language_ = SystemLanguage::Unknown;
  std::string culture_;
  std::string clipboard_;  // the browser lets a page read its clipboard only on the player's gesture
};
