#include "startup/LocalizationReading.h"

#include "platform/engine/GameObject.h"
#include "startup/LocalizationManager.h"

std::string LocalizationReading::Format(std::string_view key) {
  // The figure's place goes through the translation as a character that no template reads, since the
  // character templating would take a "{0}" for a key of its own.
  constexpr char kFigure = '\x1F';
  const std::string translated = LocalizationManager::Localize(key, {std::string(1, kFigure)});
  std::string out;
  for (char c : translated) {
    if (c == kFigure) {
      out += "{0}";
    } else {
      out += c;
    }
  }
  return out;
}

void LocalizationReading::Translate() {
  if (!reading) reading = GetComponent<Reading>();
  if (!reading || key.empty()) return;
  if (asWords) {
    reading->words = LocalizationManager::Localize(key);
  } else {
    reading->format = Format(key);
  }
}

void LocalizationReading::OnEnable() {
  Translate();
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { Translate(); });
}
