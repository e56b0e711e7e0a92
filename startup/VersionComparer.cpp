/*
 * Compares the application's version, as a plain number, with the minimum it is given. A version
 * that passes is reported to the loading sequence; otherwise the object is shown and no progress
 * is reported.
 */
#include "startup/VersionComparer.h"

#include <charconv>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "startup/LoadManager.h"

std::optional<std::int64_t> VersionComparer::VersionNumber(std::string_view version) {
  std::string digits;
  for (const char c : version) {
    if (c != '.') digits += c;
  }
  std::int64_t number = 0;
  const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole text must be used up: "1.2b" becomes "12b", parsing stops at the b, and the result
  // is none.
  if (digits.empty() || error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
  return number;
}

void VersionComparer::CheckVersion(std::int64_t critical) {
  const std::string version = Services::App().Version();
  const auto number = VersionNumber(version);
  // An unreadable version cannot be shown to be new enough: the notice stands, as for an old one.
  if (!number) Log::Error("The application version \"" + version + "\" is not a number without its dots");
  // An equal version passes: 111 against a minimum of 111.
  if (!number || *number < critical) {
    gameObject()->SetActive(true);
    return;
  }
  LoadManager::ReportProgress(0.05f, "Version is OK", true, {"Version"});
}
