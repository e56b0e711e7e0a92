// A text widget: the string, its font size, alignment, colour and wrapping. Its preferred size
// comes from the measurer that the renderer installs, or from a headless estimate.
#pragma once

// Tells the story records that `Text` is this widget here (they then name their texts `OptionalText`).

#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // Size in canvas units of `text` laid out in lines no wider than `wrapWidth` (no wrapping when
  // `wrapWidth` <= 0).
  virtual Vector2 Measure(std::string_view text, int fontSize, float wrapWidth) = 0;
};

// Without a renderer: every character is 0.55 of the font size wide, a line is 1.2 of it high,
// lines break at spaces when wrapping.
class EstimatingTextMeasurer : public ITextMeasurer {
 public:
  Vector2 Measure(std::string_view text, int fontSize, float wrapWidth) override;
};

class Text : public Graphic, public ILayoutElement {
 public:
  COMPONENT_CLONE(Text)

  Text() { color = Color::black(); }

  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // breaks lines at the rectangle's width; otherwise lines overflow it

  // The renderer's measurer; nullptr goes back to the estimate. Not owned.
  static void SetMeasurer(ITextMeasurer* measurer);
  static ITextMeasurer& measurer();

  // One unwrapped line's width (the widest line), and the height when wrapped at the current width.
  float preferredWidth() const override;
  float preferredHeight() const override;
};
