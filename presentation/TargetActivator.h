// Shows `go` for the value 1 and hides it for any other; bound to animation events that pass an int.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

class TargetActivator : public Component {
 public:
  COMPONENT_CLONE(TargetActivator)
  void RemapReferences(const ObjectRemap& remap) override { remap.Map(go); }

  Ref<GameObject> go;

  void Activate(int x);
};
