/*
 * Measures and breaks text for layout and drawing, keeping the results in two caches. Lay breaks a
 * text into lines through Width, which asks the page's canvas once per distinct line and scales
 * the answer to the font size. Measure returns the size of the same layout, and EndFrame keeps
 * both caches bounded.
 */
#include "web/front/PageText.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <cmath>

namespace {

// Widths are measured once at this size and scaled: the font's outlines scale linearly.
constexpr float kReferenceSize = 100;
constexpr size_t kMaxEntries = 8192;

// The length is in bytes and must be passed, since a string_view need not end in a null.
EM_JS(double, JsMeasure, (const char* text, int length), {
  return MorvanePage.canvas.measure(UTF8ToString(text, length));
});

}  // namespace

float PageText::Width(std::string_view line, int fontSize) {
  if (line.empty() || fontSize <= 0) return 0;
  auto it = widths_.find(std::string(line));
  if (it == widths_.end()) {
    const float width = static_cast<float>(JsMeasure(line.data(), static_cast<int>(line.size())));
    it = widths_.emplace(std::string(line), width).first;
  }
  return it->second * static_cast<float>(fontSize) / kReferenceSize;
}

const PageText::Layout& PageText::Lay(std::string_view text, int fontSize, float wrapWidth) {
  // Rounding to hundredths lets nearly equal widths share a layout: 120.001 and 120.004 both give
  // 120. Every width of zero or less shares the key 0.
  const float wrapKey = wrapWidth > 0 ? std::round(wrapWidth * 100) / 100 : 0;
  std::string key = fmt::format("{}|{}|", fontSize, wrapKey);
  key.append(text);
  if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;
  Layout layout;
  layout.lineHeight = kLineHeight * static_cast<float>(fontSize);
  layout.lines = BreakLines(text, wrapWidth, [&](std::string_view line) { return Width(line, fontSize); });
  for (const TextLine& line : layout.lines) layout.size.x = std::max(layout.size.x, line.width);
  layout.size.y = text.empty() ? 0 : static_cast<float>(layout.lines.size()) * layout.lineHeight;
  // The reference survives later insertions, as unordered_map never moves its elements, but not
  // the clearing in EndFrame.
  return layouts_.emplace(std::move(key), std::move(layout)).first->second;
}

Vector2 PageText::Measure(std::string_view text, int fontSize, float wrapWidth) {
  if (text.empty() || fontSize <= 0) return {0, 0};
  return Lay(text, fontSize, wrapWidth).size;
}

void PageText::EndFrame() {
  // Drops everything at once, so no reference from Lay may be kept across this call.
  if (layouts_.size() > kMaxEntries) layouts_.clear();
  if (widths_.size() > kMaxEntries) widths_.clear();
}
