/*
 * Works out what the CanvasGroups on an object and above it amount to, through one shared upward
 * walk that multiplies alphas and joins the switches by "and".
 */
#include "platform/ui/CanvasGroup.h"

namespace {

// Visits the enabled groups from `object` upwards until one ignores its parents; `visit` returns
// false to stop early.
template <class F>
void ForEachGroup(const GameObject* object, F&& visit) {
  for (const GameObject* at = object; at; at = at->parent()) {
    bool stop = false;
    for (CanvasGroup* group : at->GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      if (!visit(*group)) return;
      // Only noted here, so other groups on the same object still count before the walk ends.
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::GroupAlpha(const GameObject* object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& group) {
    alpha *= group.alpha;
    return true;
  });
  return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& group) {
    // Assigning is enough, as the first false ends the walk; without enabled groups it stays true.
    allowed = group.interactable;
    return allowed;
  });
  return allowed;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject* object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& group) {
    blocks = group.blocksRaycasts;
    return blocks;
  });
  return blocks;
}
