// JSON that comes from outside the process (request bodies, server answers, cloud nodes, packs) is
// bounded before any parser sees it: a size limit, and a limit on how deeply arrays and objects nest,
// so that neither the memory nor the recursion of a reader or writer is the sender's to choose.
// The record reader (simdjson) applies these limits itself; nlohmann documents come through
// OutsideJson::Parse (OutsideJson.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace OutsideJson {

struct Limits {
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;
  static constexpr int kMaxDepth = 64;

  std::size_t maxBytes = kMaxBytes;
  int maxDepth = kMaxDepth;
};

// Empty when the text keeps within the limits, else what it breaks ("JSON nests deeper than 64
// levels"). Only size and nesting are looked at: whether the text is valid JSON is the parser's call.
std::string Problem(std::string_view text, const Limits& limits = {});
// The size part alone, for readers that bound the nesting themselves.
std::string SizeProblem(std::size_t size, const Limits& limits = {});

}  // namespace OutsideJson
