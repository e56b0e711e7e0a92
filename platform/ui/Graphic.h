// Base of everything drawn on the canvas: a colour with alpha and whether pointer input stops at it.
// What is visible also depends on the CanvasGroups above (see `CanvasGroup::GroupAlpha`).
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/ui/Geometry.h"

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::white();
  // Pointer input hits this graphic and stops here; an invisible graphic still catches it.
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The colour's alpha times the alphas of the CanvasGroups above.
  float EffectiveAlpha() const;
  // Sets the alpha, keeping the other channels.
  void SetAlpha(float alpha) { color.a = alpha; }

 protected:
  void Awake() override;
};
