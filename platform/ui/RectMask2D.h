// Clips its branch to its own rectangle: nothing below it is seen or hit outside it (the viewport
// of a scroll view, the mask that shows a star bar's filled stars up to its value). The clip of
// each object comes with `Canvas::DrawList`.
#pragma once

#include "platform/engine/GameObject.h"

class RectMask2D : public Component {
 public:
  COMPONENT_CLONE(RectMask2D)
};
