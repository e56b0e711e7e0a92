/*
 * Small helpers for the window builders; WindowRoot returns its holder already inactive, so a
 * window is filled while off.
 */
#include "scenes/game/GameParts.h"

namespace gamescene {

void NoRaycast(Image* image) { image->raycastTarget = false; }

GameObject* WindowRoot(GameObject* parent, const std::string& name) {
  GameObject* window = kit::Fill(parent, name);
  window->SetActive(false);
  return window;
}

void Shade(GameObject* parent) { kit::Backdrop(parent, "Shade", kit::Palette::shade); }

}  // namespace gamescene
