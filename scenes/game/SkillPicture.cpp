/*
 * Makes one accent-coloured sprite per skill up front, then swaps the target's sprite after an
 * update that changed the watched text.
 */
#include "scenes/game/SkillPicture.h"

#include "scenes/GameWidgets.h"
#include "startup/LocalizationManager.h"

SkillPicture::SkillPicture() {
  for (size_t i = 0; i < kSkills.size(); ++i) pictures_[i] = kit::IconSprite(kSkills[i], kit::Palette::accent);
}

void SkillPicture::LateUpdate() {
  // `shown_` starts empty, so a still blank row leaves the target as built.
  if (!value || !target || value->text == shown_) return;
  shown_ = value->text;
  for (size_t i = 0; i < kSkills.size(); ++i) {
    if (shown_ == LocalizationManager::Localize(kSkills[i])) {
      target->sprite = pictures_[i];
      if (badge) target->gameObject()->SetActive(true);
      return;
    }
  }
  if (badge) {
    target->gameObject()->SetActive(false);
  } else {
    target->sprite = otherwise;
  }
}
