#include "startup/LocalizationManager.h"

#include "platform/services/Services.h"

std::string LocalizationManager::Language() { return Services::Prefs().GetString("language", "en"); }
