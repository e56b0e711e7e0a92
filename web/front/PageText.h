// Texts in the page: DejaVu Sans as a web font, measured by the canvas, broken into lines the same way
// as in the window. It is the measurer the layout asks (Text::SetMeasurer), so layout and drawing agree.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/LineBreaker.h"
#include "platform/ui/Text.h"

class PageText final : public ITextMeasurer {
 public:
  // DejaVu Sans: a line is 1.164 of the font size, the baseline 0.928 below its top.
  static constexpr float kLineHeight = 1.164f;
  static constexpr float kAscent = 0.928f;

  struct Layout {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    Vector2 size;
  };

  const Layout& Lay(std::string_view text, int fontSize, float wrapWidth);
  Vector2 Measure(std::string_view text, int fontSize, float wrapWidth) override;
  float Width(std::string_view line, int fontSize);
  // Forgets old layouts and widths; once per frame.
  void EndFrame();

 private:
  std::unordered_map<std::string, float> widths_;  // at the reference size
  std::unordered_map<std::string, Layout> layouts_;
};
