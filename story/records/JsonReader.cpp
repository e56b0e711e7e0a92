// Parsing and failure texts for the record reader.
#include "story/records/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/json/JsonLimits.h"

namespace json_detail {

#if defined(MORVANE_JSON_NLOHMANN)

std::string ParseDocument(std::string_view text, Element& root) {
  // The document lives until the next parse on this thread; the root points into it.
  thread_local Element::Document document;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return "no JSON text";
  // nlohmann's parser recurses with the nesting, so the limits are checked before it runs.
  if (std::string problem = OutsideJson::Problem(text); !problem.empty()) return problem;
  document = Element::Document::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return "not valid JSON";
  root = Element(&document);
  return {};
}

#else

namespace {

// A parser keeps the buffers of the largest document it has read; past this size they are given back
// before the next smaller document, so that one large body does not stay with every thread.
constexpr std::size_t kKeptCapacity = 256 * 1024;

}  // namespace

std::string ParseDocument(std::string_view text, Element& root) {
  constexpr OutsideJson::Limits limits;
  if (std::string problem = OutsideJson::SizeProblem(text.size(), limits); !problem.empty()) return problem;
  // One parser per thread keeps its buffers between documents; the root points into it.
  thread_local simdjson::dom::parser parser;
  if (parser.capacity() == 0 || (parser.capacity() > kKeptCapacity && text.size() <= kKeptCapacity)) {
    parser = simdjson::dom::parser{};
    if (parser.allocate(std::max(text.size(), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY),
                        static_cast<std::size_t>(limits.maxDepth)) != simdjson::SUCCESS) {
      return "out of memory for the JSON text";
    }
  }
  simdjson::dom::element element;
  const auto error = parser.parse(text.data(), text.size()).get(element);
  if (error == simdjson::SUCCESS) {
    root = Element(element);
    return {};
  }
  if (error == simdjson::EMPTY) return "no JSON text";
  if (error == simdjson::DEPTH_ERROR)
    return fmt::format("not valid JSON (nested deeper than {} levels)", limits.maxDepth);
  return fmt::format("not valid JSON ({})", simdjson::error_message(error));
}

#endif

std::string DescribeFailure(std::string_view recordName, const ReadFailure& failure) {
  std::string text(recordName);
  for (auto segment = failure.path.rbegin(); segment != failure.path.rend(); ++segment) text += *segment;
  text += ": ";
  text += failure.problem;
  return text;
}

bool FailOutOfRange(ReadFailure& failure, std::string value, std::int64_t min, std::uint64_t max) {
  return Fail(failure, fmt::format("integer {} out of range {}..{}", value, min, max));
}

}  // namespace json_detail
