// Fades and locks a whole branch of widgets at once: its alpha multiplies every graphic below it,
// a non-interactable group makes every control below it non-interactable, and a group that does
// not block raycasts lets pointer input pass through its branch.
#pragma once

#include "platform/engine/GameObject.h"

class CanvasGroup : public Component {
 public:
  COMPONENT_CLONE(CanvasGroup)

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Groups further up no longer count from here on.
  bool ignoreParentGroups = false;

  // Products and conjunctions over the enabled groups on `object` and above it.
  static float GroupAlpha(const GameObject* object);
  static bool GroupsAllowInteraction(const GameObject* object);
  static bool GroupsBlockRaycasts(const GameObject* object);
};
