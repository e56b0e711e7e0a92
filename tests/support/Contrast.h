// Whether the texts on the canvas can be read: each visible text's colour, blended by its alpha over
// what is drawn under its middle, against that backdrop, by the WCAG contrast ratio (AA asks 4.5:1 for
// body text). A picture counts as its tint at half strength, since what it shows may be anything.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace contrast {

constexpr double kAA = 4.5;

inline double Channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double Luminance(const Color& c) {
  return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
inline double Ratio(const Color& a, const Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
inline Color Over(const Color& top, float alpha, const Color& under) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
          top.b * alpha + under.b * (1 - alpha), 1};
}

struct Finding {
  std::string text;
  std::string object;
  double ratio;
};

// Every visible text whose contrast with its backdrop is below `least`. `clear` is what the renderer
// draws under everything.
inline std::vector<Finding> LowContrastTexts(double least = kAA, Color clear = Color::black()) {
  std::vector<Finding> low;
  const std::vector<Canvas::Drawn> drawn = Canvas::DrawList();
  const Rect screen = Screen::canvasRect();
  const auto visible = [&](const Canvas::Drawn& d) {
    Rect area = d.worldRect;
    if (d.clip) area = area.Intersection(*d.clip);
    return area.Intersection(screen);
  };
  for (size_t i = 0; i < drawn.size(); ++i) {
    const auto* text = dynamic_cast<const Text*>(drawn[i].graphic);
    if (!text || text->text.empty() || !drawn[i].rectTransform) continue;
    const float alpha = text->color.a * drawn[i].groupAlpha;
    const Rect area = visible(drawn[i]);
    if (alpha <= 0.01f || area.width <= 0 || area.height <= 0) continue;
    const Vector2 middle = area.center();
    Color backdrop = clear;
    for (size_t j = 0; j < i; ++j) {
      const auto* image = dynamic_cast<const Image*>(drawn[j].graphic);
      if (!image || !drawn[j].rectTransform || !visible(drawn[j]).Contains(middle)) continue;
      Color face = image->color;
      if (image->sprite) face = {face.r * 0.5f, face.g * 0.5f, face.b * 0.5f, face.a};
      backdrop = Over(face, image->color.a * drawn[j].groupAlpha, backdrop);
    }
    const Color shown = Over(text->color, alpha, backdrop);
    const double ratio = Ratio(shown, backdrop);
    if (ratio < least) low.push_back({text->text, drawn[i].object->name, ratio});
  }
  return low;
}

inline std::string Describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) {
    out += "\n  " + f.object + " \"" + f.text.substr(0, 40) + "\": " + std::to_string(f.ratio).substr(0, 4) + ":1";
  }
  return out;
}

}  // namespace contrast
