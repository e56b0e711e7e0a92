// The back shadow of a window; the scene binds `SetChildIndex` to an animation event, and the shadow
// keeps its place, so the call does nothing.
#pragma once

#include "platform/engine/Component.h"

class BackShadowController : public Component {
 public:
  COMPONENT_CLONE(BackShadowController)

  void SetChildIndex() {}
};
