#include "startup/LocalizationManager.h"

#include "platform/services/Services.h"

std::string LocalizationManager::Language() {
  return _Language ? *_Language : Services::Prefs().GetString("language", "en");
}

void LocalizationManager::Language(std::string value) { _Language = std::move(value); }
