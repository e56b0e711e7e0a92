// The dimming shadow behind a window. The scene binds `SetChildIndex` to an animation event; the
// shadow keeps its place among its siblings, so the call has no effect.
#pragma once

#include "platform/engine/Component.h"

class BackShadowController : public Component {
 public:
  COMPONENT_CLONE(BackShadowController)

  void SetChildIndex();
};
