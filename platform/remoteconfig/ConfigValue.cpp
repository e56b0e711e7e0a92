/*
 * Reads a config value's text as a whole number or a flag.
 */
#include <charconv>

#include "platform/remoteconfig/IRemoteConfig.h"

std::int64_t ConfigValue::LongValue() const {
  if (text == "true") return 1;
  if (text == "false") return 0;
  std::int64_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [at, error] = std::from_chars(begin, end, value);
  // Partly read or overflowing text counts as 0: "12x" stops at the x.
  if (error != std::errc() || at != end) return 0;
  return value;
}

bool ConfigValue::BooleanValue() const { return text == "true" || text == "1"; }
