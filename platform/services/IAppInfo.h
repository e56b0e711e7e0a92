// Facts about the running application and the device, and the few services the device offers: opening a
// web address, the clipboard and the share sheet. Names follow Unity's (RuntimePlatform, SystemLanguage,
// NetworkReachability) so that the game's rules read the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class RuntimePlatform { Desktop, Android, WebGL };

// Unity's SystemLanguage names.
enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string_view RuntimePlatformName(RuntimePlatform platform);
std::string_view SystemLanguageName(SystemLanguage language);
std::string_view NetworkReachabilityName(NetworkReachability reachability);

class IAppInfo {
 public:
  virtual ~IAppInfo() = default;

  // The version text, for example "1.1.2".
  virtual std::string Version() const = 0;
  virtual RuntimePlatform Platform() const = 0;
  // Running inside the development environment (Unity's editor; here the --dev switch).
  virtual bool IsDevelopmentEnvironment() const = 0;
  // A debug build: debug lines, test ad units, the reset-everything button.
  virtual bool IsDebugBuild() const = 0;

  virtual SystemLanguage GetSystemLanguage() const = 0;
  // The device culture's name, for example "ru-RU"; empty for the invariant culture.
  virtual std::string CultureName() const = 0;
  virtual NetworkReachability InternetReachability() const = 0;
  // The device's local date and time in ticks of 100 ns (DateTimeTicks); the device's own clock, which
  // its owner may set back.
  virtual std::int64_t LocalNow() const;

  // Hands an http or https address to the device's browser; false (and nothing opened) for any other.
  virtual bool OpenURL(std::string_view url) = 0;
  virtual std::string GetClipboard() const = 0;
  virtual void SetClipboard(std::string_view text) = 0;
  // Offers a text and a picture file to the device's share sheet.
  virtual void Share(std::string_view text, std::string_view imagePath) = 0;

  // The one rule for addresses that may leave the program: http or https, a host, no blanks or control
  // characters, at most 2048 characters.
  static bool IsOpenableUrl(std::string_view url);
};
