// The phrase lists of the letter home: openings, middle parts and closings, each a list of localization
// keys, read from the text resource "RU/letter".
#pragma once

#include <optional>
#include <string>

#include "story/records/Records.h"

struct LetterParts {
  List<std::string> first;
  List<std::string> second;
  List<std::string> last;

  MORVANE_FIELDS(LetterParts, first, second, last)

  static constexpr const char* RESOURCE = "RU/letter";
  // None (and the reason logged) when the resource is missing or unreadable.
  static std::optional<LetterParts> Load();
};
