// Clips its branch to its own rectangle: nothing below it is seen or hit outside it (the viewport
// of a scroll view).
#pragma once

#include "platform/engine/GameObject.h"

class RectMask2D : public Component {
 public:
  COMPONENT_CLONE(RectMask2D)
};
