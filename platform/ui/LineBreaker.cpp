/*
 * Splits the text at newlines into paragraphs, then fills the lines of each greedily, asking the
 * caller's measurer for every width. A paragraph is passed on as a range of the whole text, not as
 * a copy, so the offsets in the result always count from the start of that text.
 */
#include "platform/ui/LineBreaker.h"

namespace {

// Bytes after the first of a UTF-8 character have the top bits 10; a cut just before one would
// split the character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void BreakParagraph(std::string_view text, std::size_t begin, std::size_t end, float wrapWidth,
                    const LineWidth& measure, std::vector<TextLine>& out) {
  auto width = [&](std::size_t from, std::size_t to) { return measure(text.substr(from, to - from)); };
  std::size_t lineStart = begin;
  while (true) {
    const float whole = width(lineStart, end);
    if (wrapWidth <= 0 || whole <= wrapWidth) {
      out.push_back({lineStart, end, whole});
      return;
    }
    // Greedy: as many whole words as fit.
    std::size_t lineEnd = lineStart;
    // With one unit per character and a width of 5, "ab cdefgh" gives "ab", then "cdefg" and "h".
    for (std::size_t pos = lineStart; pos < end;) {
      std::size_t space = text.find(' ', pos);
      if (space == std::string_view::npos || space > end) space = end;
      if (space > lineStart && width(lineStart, space) > wrapWidth) break;
      lineEnd = space;
      pos = space + 1;
    }
    std::size_t next = lineEnd;
    std::size_t shownEnd = lineEnd;
    while (shownEnd > lineStart && text[shownEnd - 1] == ' ') --shownEnd;
    // No word fitted, so the line would be empty and the loop would never advance.
    if (shownEnd == lineStart) {
      // The first word alone is too wide: cut it where the line ends (at least one character).
      std::size_t cut = lineStart + 1;
      while (cut < end && IsContinuation(text[cut])) ++cut;
      for (std::size_t at = cut; at < end;) {
        std::size_t after = at + 1;
        while (after < end && IsContinuation(text[after])) ++after;
        if (width(lineStart, after) > wrapWidth) break;
        cut = at = after;
      }
      shownEnd = next = cut;
    }
    out.push_back({lineStart, shownEnd, width(lineStart, shownEnd)});
    while (next < end && text[next] == ' ') ++next;
    if (next >= end) return;
    lineStart = next;
  }
}

}  // namespace

std::vector<TextLine> BreakLines(std::string_view text, float wrapWidth, const LineWidth& width) {
  std::vector<TextLine> lines;
  // The `<=` gives a text ending in a newline its last, empty line, and an empty text one line.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    BreakParagraph(text, start, end, wrapWidth, width, lines);
    start = end + 1;
  }
  return lines;
}
