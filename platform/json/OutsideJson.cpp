/*
 * Scans text for size and nesting in one pass without recursion, and hands it to nlohmann only
 * when both are within the limits. Both parse functions share one template, differing only in the
 * document type. A caller gets a discarded value for text over a limit and for malformed text
 * alike, and can call Problem to tell the two apart.
 */
#include "platform/json/OutsideJson.h"

#include <fmt/format.h>

namespace OutsideJson {

std::string SizeProblem(std::size_t size, const Limits& limits) {
  if (size <= limits.maxBytes) return {};
  return fmt::format("JSON text of {} bytes is larger than {} bytes", size, limits.maxBytes);
}

std::string Problem(std::string_view text, const Limits& limits) {
  if (std::string problem = SizeProblem(text.size(), limits); !problem.empty()) return problem;
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    // Brackets inside strings do not nest: {"a":"[["} reaches depth 1.
    if (inString) {
      // The character after a backslash is passed over, so \" does not close the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // With a limit of 64, the 64th open bracket passes and the 65th returns here.
        if (++depth > limits.maxDepth) return fmt::format("JSON nests deeper than {} levels", limits.maxDepth);
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return {};
}

namespace {

template <class Document>
Document ParseWithin(std::string_view text, const Limits& limits) {
  if (!Problem(text, limits).empty()) return Document(Document::value_t::discarded);
  // The false turns off exceptions, so a syntax error yields a discarded value.
  return Document::parse(text, nullptr, false);
}

}  // namespace

nlohmann::json Parse(std::string_view text, const Limits& limits) { return ParseWithin<nlohmann::json>(text, limits); }

nlohmann::ordered_json ParseOrdered(std::string_view text, const Limits& limits) {
  return ParseWithin<nlohmann::ordered_json>(text, limits);
}

}  // namespace OutsideJson
