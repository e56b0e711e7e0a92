// Switches a target object on or off from a scene binding, and brings it in with its "Enable" state.
#pragma once

#include "platform/engine/GameObject.h"

class DialogInvoke : public Component {
 public:
  COMPONENT_CLONE(DialogInvoke)

  Ref<GameObject> target;

  // On for 1, off for any other value.
  void SetTargetActive(int active);

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(target); }
};
