/*
 * Turns the text resource into the three phrase lists by loading it and then parsing it as JSON; a
 * failure at either step ends the call, so phrases come back only after both succeed.
 */
#include "turn/LetterParts.h"

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/records/Json.h"

std::optional<LetterParts> LetterParts::Load() {
  const std::optional<std::string> text = Services::Resources().LoadText(RESOURCE);
  if (!text) {
    Log::Error(fmt::format("The letter's phrases \"{}\" are missing", RESOURCE));
    return std::nullopt;
  }
  Result<LetterParts> parts = ReadJson<LetterParts>(*text);
  if (!parts) {
    Log::Error(fmt::format("The letter's phrases \"{}\" are unreadable: {}", RESOURCE, parts.Error()));
    return std::nullopt;
  }
  return std::move(parts).Value();
}
