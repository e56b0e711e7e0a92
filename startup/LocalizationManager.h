// Texts in the player's language. (For now only the language; lookups come with the texts work.)
#pragma once

#include <optional>
#include <string>

class LocalizationManager {
 public:
  static std::string Language();
  // Sets the language for this run only.
  static void Language(std::string value);

 private:
  static inline std::optional<std::string> _Language;
};
