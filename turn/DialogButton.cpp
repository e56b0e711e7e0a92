/*
 * Fills one answer button from a localization key and a stat name, and hides the icon when there
 * is no picture.
 */
#include "turn/DialogButton.h"

#include "platform/services/Services.h"
#include "startup/LocalizationManager.h"

void DialogButton::SetUp(const std::string& key, const std::string& depStat) {
  if (label) label->text = LocalizationManager::Localize(key);
  if (!icon) return;
  std::shared_ptr<const Texture> picture;
  if (!depStat.empty()) picture = Services::Resources().LoadTexture("Icons/" + depStat);
  // An empty stat name and a failed load end alike: sprite cleared, object off.
  icon->sprite = picture ? Sprite::Create(picture, depStat) : nullptr;
  icon->gameObject()->SetActive(picture != nullptr);
}

void DialogButton::RemapReferences(const ObjectRemap& remap) {
  remap.Map(label);
  remap.Map(icon);
  remap.Map(animator);
}
