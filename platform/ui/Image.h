// A picture widget: a sprite tinted by its colour (an image without a sprite is a plain coloured
// box), optionally drawn at the sprite's aspect inside its rectangle.
#pragma once

#include <memory>

#include "platform/graphics/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"

class Image : public Graphic, public ILayoutElement {
 public:
  COMPONENT_CLONE(Image)

  std::shared_ptr<Sprite> sprite;
  bool preserveAspect = false;

  // The sprite's size in pixels, one pixel per canvas unit; nothing without a sprite.
  float preferredWidth() const override;
  float preferredHeight() const override;
};
