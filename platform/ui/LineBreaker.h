// Line breaking for renderers that measure with a real font (the window's, the page's), so that layout
// and drawing agree: newlines always break, lines break at spaces to fit the width, and a word wider
// than the line is cut between characters (at least one on each line).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

struct TextLine {
  std::size_t begin = 0;  // byte offset in the laid-out text
  std::size_t end = 0;    // one past the last byte shown on this line
  float width = 0;        // canvas units
};

// The width of one line of text, in canvas units.
using LineWidth = std::function<float(std::string_view line)>;

// Lines of `text`, none wider than `wrapWidth` unless a single character is (no wrapping when
// `wrapWidth` <= 0). Spaces at a break belong to neither line.
std::vector<TextLine> BreakLines(std::string_view text, float wrapWidth, const LineWidth& width);
