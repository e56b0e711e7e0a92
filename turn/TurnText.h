// Small text helpers of the end pages and the character cards: the character's full name, trimming,
// and the case of a text's first character.
#pragma once

#include <string>
#include <string_view>

struct State;

class TurnText {
 public:
  // The localized first and last names, each trimmed, joined by a blank.
  static std::string FullName(const State& state);
  static std::string Trim(std::string_view text);
  static std::string TrimEnd(std::string_view text);
  // The first character (a whole UTF-8 sequence) in lower case, by the device's culture.
  static std::string LowerFirst(std::string_view text);
  static std::string UpperFirst(std::string_view text);
};
