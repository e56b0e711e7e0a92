#include "startup/LocalizationReading.h"

#include "platform/engine/GameObject.h"
#include "startup/LocalizationManager.h"

std::string LocalizationReading::Format(std::string_view key) {
  bool lasting = false;
  return Format(key, lasting);
}

std::string LocalizationReading::Format(std::string_view key, bool& lasting) {
  // The figure's place goes through the translation as a character that no template reads, since the
  // character templating would take a "{0}" for a key of its own.
  constexpr char kFigure = '\x1F';
  const std::string translated = LocalizationManager::Localize(key, {std::string(1, kFigure)}, lasting);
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
  bool lasting = false;
  std::string& field = asWords ? reading->words : reading->format;
  field = asWords ? LocalizationManager::Localize(key, {}, lasting) : Format(key, lasting);
  if (lasting) {
    shown_ = Shown{key, asWords, LocalizationManager::TranslationsVersion(), reading.get(), field};
  } else {
    shown_.reset();
  }
}

bool LocalizationReading::StillShown() const {
  if (!shown_ || !reading || shown_->widget != reading.get() || shown_->key != key || shown_->asWords != asWords) {
    return false;
  }
  const std::string& field = asWords ? reading->words : reading->format;
  return field == shown_->text && shown_->version == LocalizationManager::TranslationsVersion();
}

void LocalizationReading::OnEnable() {
  if (!reading) reading = GetComponent<Reading>();
  // Windows are shown again and again: a reading still as its last lasting translation left it stays.
  if (!StillShown()) Translate();
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { Translate(); });
}
