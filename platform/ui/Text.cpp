/*
 * Estimates text size from character counts when no other measurer is installed, and gives Text
 * its preferred size from whichever measurer is active. The estimate splits text at newlines,
 * wraps each paragraph greedily, then scales the widest line and the line count by the font size.
 * Width is asked for without wrapping, height with the rectangle's width when wrapping is on.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace {

EstimatingTextMeasurer gEstimate;
ITextMeasurer* gMeasurer = nullptr;

size_t CodePoints(std::string_view s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Byte length of the first `n` code points.
size_t PrefixBytes(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      if (seen == n) return i;
      ++seen;
    }
  }
  return s.size();
}

}  // namespace

Vector2 EstimatingTextMeasurer::Measure(std::string_view text, int fontSize, float wrapWidth) {
  const float charWidth = static_cast<float>(fontSize) * 0.55f;
  const float lineHeight = static_cast<float>(fontSize) * 1.2f;
  if (text.empty() || charWidth <= 0) return {0, 0};
  // At least one character per line, or the wrapping loop would never advance; the small addend
  // keeps an exact fit from truncating one short.
  const size_t perLine =
      wrapWidth > 0 ? std::max<size_t>(1, static_cast<size_t>(wrapWidth / charWidth + 1e-4f)) : SIZE_MAX;

  size_t lines = 0;
  size_t widest = 0;
  size_t start = 0;
  // The <= lets a trailing newline open one more, empty line: "a\n" counts as two.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, end - start);
    // Greedy breaking at spaces; a word longer than a line is broken where the line ends.
    while (true) {
      const size_t length = CodePoints(paragraph);
      if (length <= perLine) {
        widest = std::max(widest, length);
        ++lines;
        break;
      }
      const size_t cut = PrefixBytes(paragraph, perLine);
      // Searching from the cut itself keeps a word that exactly fills the line whole: at five per
      // line, "hello world" breaks at index 5 and resumes at 6.
      size_t breakAt = paragraph.rfind(' ', cut);
      size_t resume;
      if (breakAt == std::string_view::npos || breakAt == 0) {
        breakAt = cut;
        resume = cut;
      } else {
        resume = breakAt + 1;
      }
      widest = std::max(widest, CodePoints(paragraph.substr(0, breakAt)));
      ++lines;
      paragraph = paragraph.substr(resume);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return {static_cast<float>(widest) * charWidth, static_cast<float>(lines) * lineHeight};
}

void Text::SetMeasurer(ITextMeasurer* measurer) { gMeasurer = measurer; }

ITextMeasurer& Text::measurer() { return gMeasurer ? *gMeasurer : gEstimate; }

float Text::preferredWidth() const { return measurer().Measure(text, fontSize, 0).x; }

float Text::preferredHeight() const {
  float wrapWidth = 0;
  if (wrap) {
    if (const RectTransform* rt = rectTransform()) wrapWidth = rt->rect().width;
  }
  return measurer().Measure(text, fontSize, wrapWidth).y;
}
