/*
 * Turns the platform, language and network enums into fixed names, decides which web addresses may
 * be opened, and supplies the default local clock from DateTimeTicks. The names are views of
 * string literals, so callers may keep them without copying.
 */
#include "platform/services/IAppInfo.h"

#include "platform/services/Ticks.h"

#include <algorithm>
#include <array>
#include <cctype>

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Desktop:
      return "Desktop";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::WebGL:
      return "WebGL";
  }
  return "Unknown";
}

std::string_view SystemLanguageName(SystemLanguage language) {
  // Indexed by the enum's value, so the names must stand in the enum's order: English is 10 and
  // gives kNames[10].
  static constexpr std::array<std::string_view, 43> kNames{
      "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
      "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
      "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
      "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
      "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
      "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
      "Unknown"};
  // Catches a language added to the enum without a name here; it checks the count, not the order.
  static_assert(kNames.size() == static_cast<size_t>(SystemLanguage::Unknown) + 1);
  const auto index = static_cast<size_t>(language);
  return index < kNames.size() ? kNames[index] : "Unknown";
}

std::string_view NetworkReachabilityName(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable:
      return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  // A value outside the enum reads as no connection.
  return "NotReachable";
}

bool IAppInfo::IsOpenableUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  size_t hostStart = 0;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (url.size() >= scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      hostStart = scheme.size();
    }
  }
  // The host starts right after the scheme: a name, an address or a bracketed IPv6 address.
  if (hostStart == 0 || hostStart == url.size()) return false;
  if (const auto first = static_cast<unsigned char>(url[hostStart]); !std::isalnum(first) && first != '[') return false;
  for (const char c : url) {
    // Unsigned, so that bytes of 0x80 and above are not taken for negative values and refused as
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

std::int64_t IAppInfo::LocalNow() const { return DateTimeTicks::LocalNow(); }
