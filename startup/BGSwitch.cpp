/*
 * Shows a location's picture on two layers: a change puts the new picture on the transparent
 * overlay, fades it in over the old one, then hands it to the layer beneath and clears the
 * overlay. CacheAll has to run earlier in the same run, because ChangeBackground looks only in the
 * cache and an empty cache yields a null picture.
 */
#include "startup/BGSwitch.h"

#include <utility>

#include <fmt/format.h>

#include "platform/anim/Tween.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void BGSwitch::CacheAll() {
  cachedLocations() = {};
  for (const auto& texture : Services::Resources().LoadAllTextures("Backgrounds")) {
    if (!texture) continue;
    cachedLocations()[texture->name] = Sprite::Create(texture, texture->name);
  }
  allCached() = true;
}

void BGSwitch::ChangeBackground(const std::string& locationNameCode, bool skipAnimation) {
  if (current == locationNameCode) return;
  // Holds the requested code even when the default picture stands in, so asking for that location
  // again does nothing.
  current = locationNameCode;
  const Cache& cached = cachedLocations();
  std::shared_ptr<Sprite> picture;
  if (const auto found = cached.find(locationNameCode); found != cached.end()) {
    picture = found->second;
  } else if (const auto fallback = cached.find(DEFAULT_BACKGROUND); fallback != cached.end()) {
    picture = fallback->second;
  }
  SetBackground(std::move(picture), skipAnimation);
}

void BGSwitch::SetBackground(std::shared_ptr<Sprite> bg, bool skipAnimation) {
  if (skipAnimation || !fade) {
    if (BG) BG->sprite = std::move(bg);
    return;
  }
  fade->sprite = bg;
  Ref<Image> background = BG;
  Ref<Image> overlay = fade;
  auto sequence = Sequence::Create();
  sequence->Append(Tween::Fade(fade.get(), 1.0f, fadeTime));
  // Both changes happen in one callback, so the screen shows the same picture before and after.
  sequence->AppendCallback([background, overlay, bg] {
    if (background) background->sprite = bg;
    if (overlay) overlay->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
  });
  sequence->SetLink(fade.get());
}

void BGSwitch::ChangeFade(float value) {
  fadeTime = value;
  if (fadeTimeText) fadeTimeText->text = fmt::format("{}", value) + " s";
}

void BGSwitch::RemapReferences(const ObjectRemap& remap) {
  remap.Map(BG);
  remap.Map(fade);
  remap.Map(fadeTimeText);
}
