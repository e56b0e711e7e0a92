// A picture widget: a sprite tinted by its colour (an image without a sprite is a plain coloured
// box), optionally kept at the sprite's aspect, optionally filled only in part (bars, pie timers).
#pragma once

#include <memory>

#include "platform/graphics/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  COMPONENT_CLONE(Image)

  std::shared_ptr<Sprite> sprite;
  bool preserveAspect = false;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;  // 0..1, used by Filled images

  void SetFillAmount(float amount);

  // The sprite's size in pixels, one pixel per canvas unit; nothing without a sprite.
  float preferredWidth() const override;
  float preferredHeight() const override;
};
