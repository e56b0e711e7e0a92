// Texts in the player's language. (For now only the language; lookups come with the texts work.)
#pragma once

#include <string>

class LocalizationManager {
 public:
  static std::string Language();
};
