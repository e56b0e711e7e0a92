/*
 * Builds the version label when enabled and again on each language change while enabled. Copy
 * takes the text from the widget itself, so it copies what the label last showed.
 */
#include "startup/VersionController.h"

#include <string>

#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "save/DatabaseHandler.h"
#include "startup/LocalizationManager.h"

void VersionController::OnEnable() {
  UpdateText();
  languageSubscription_ = Subscription(LocalizationManager::LanguageChange(), [this] { UpdateText(); });
}

void VersionController::OnDisable() { languageSubscription_.Reset(); }

void VersionController::UpdateText() {
  if (!versionText) return;
  std::string text = LocalizationManager::Localize("game_version") + " " + Services::App().Version();
  const std::string userId = DatabaseHandler::userId();
  if (Services::App().IsDebugBuild() && !userId.empty()) text += "\nID: " + userId;
  versionText->text = text;
}

void VersionController::Copy() {
  std::string text = versionText ? versionText->text : std::string();
  // A debug label carries the id already when there is one, so it is added here only for a release
  // build.
  if (!Services::App().IsDebugBuild()) text += "\nID: " + std::string(DatabaseHandler::userId());
  Services::App().SetClipboard(text);
}

void VersionController::RemapReferences(const ObjectRemap& remap) { remap.Map(versionText); }
