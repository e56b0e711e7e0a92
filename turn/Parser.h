// Fills the named keys of a text ("{firstName}", "{term}") with the values of the character in play.
// Every text the player reads passes through here, by way of the localization lookup.
#pragma once

#include <string>
#include <string_view>

class Parser {
 public:
  // Cuts the text at every brace; the pieces at odd positions are keys and are replaced by their
  // values, the others stay. A text without braces comes back unchanged.
  static std::string ParseAndReplace(std::string_view content);
  // The value of one key (without braces); the empty text for an unknown key, and for every key while
  // no game has been loaded.
  static std::string ReplaceKey(std::string_view key);
};
