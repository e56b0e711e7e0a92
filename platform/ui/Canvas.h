// Marks the root of a widget tree drawn on the canvas. Canvases draw in `sortingOrder`, then in
// the order of their roots, so an overlay (the loading curtain) sits above the scene's widgets.
// A RectTransform on a Canvas object always covers the whole canvas.
#pragma once

#include "platform/engine/GameObject.h"

class Canvas : public Component {
 public:
  COMPONENT_CLONE(Canvas)
  int sortingOrder = 0;
};
