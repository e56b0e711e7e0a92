// The desktop's application facts: version and build kind from the build, language and culture from the
// locale variables (LC_ALL, LC_MESSAGES, LANG), reachability as told (local area by default). Addresses
// open through xdg-open, started directly with an argument list, never through a shell.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/IAppInfo.h"

class DesktopAppInfo : public IAppInfo {
 public:
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  struct Options {
    bool developmentEnvironment = false;
    // The program handed each address as its one argument; empty to only record and log (headless runs).
    std::string openCommand = "xdg-open";
    // Reads one environment variable; the default reads the process environment.
    Environment environment;
    // The device clock in ticks; none: the system's local clock. A headless run's clock follows its
    // virtual time.
    std::function<std::int64_t()> localNow;
  };

  // A front-end that owns a real clipboard installs both functions.
  struct ClipboardHook {
    std::function<std::string()> get;
    std::function<void(std::string_view)> set;
  };

  // What the front-end does with a share beyond logging it (the console prints it, the window copies the
  // text to the clipboard); runs outside the lock.
  using ShareHook = std::function<void(std::string_view text, std::string_view imagePath)>;

  struct ShareRequest {
    std::string text;
    std::string imagePath;
  };

  struct Locale {
    SystemLanguage language = SystemLanguage::Unknown;
    std::string culture;
  };

  DesktopAppInfo();
  explicit DesktopAppInfo(Options options);

  std::string Version() const override;
  RuntimePlatform Platform() const override { return RuntimePlatform::Desktop; }
  bool IsDevelopmentEnvironment() const override { return options_.developmentEnvironment; }
  bool IsDebugBuild() const override;
  SystemLanguage GetSystemLanguage() const override { return locale_.language; }
  std::string CultureName() const override { return locale_.culture; }
  NetworkReachability InternetReachability() const override;
  std::int64_t LocalNow() const override;
  bool OpenURL(std::string_view url) override;
  std::string GetClipboard() const override;
  void SetClipboard(std::string_view text) override;
  void Share(std::string_view text, std::string_view imagePath) override;

  void SetInternetReachability(NetworkReachability reachability);
  void SetClipboardHook(ClipboardHook hook);
  void SetShareHook(ShareHook hook);
  // Every address accepted by OpenURL, in order.
  std::vector<std::string> OpenedUrls() const;
  std::optional<ShareRequest> LastShare() const;

  // Reads a POSIX locale name such as "ru_RU.UTF-8" or "de_DE@euro"; "C", "POSIX" and anything
  // unreadable give Unknown with the invariant culture.
  static Locale ParseLocale(std::string_view name);

 private:
  Options options_;
  Locale locale_;
  mutable std::mutex mutex_;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  ClipboardHook clipboardHook_;
  ShareHook shareHook_;
  std::string clipboard_;
  std::vector<std::string> openedUrls_;
  std::optional<ShareRequest> lastShare_;
};
