/*
 * Parses a whole text as an int32 and gives nullopt for a null text.
 */
#include "story/rules/Numbers.h"

#include <charconv>

namespace Rules {

std::optional<std::int32_t> ReadInt(std::string_view text) {
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // from_chars stops at the first character that does not fit, so "12a" yields 12 with end short
  // of last, and "3000000000" yields a range error; both are refused.
  if (text.empty() || error != std::errc{} || end != last) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ReadInt(const OptionalText& text) {
  if (!text) return std::nullopt;
  return ReadInt(std::string_view(*text));
}

}  // namespace Rules
