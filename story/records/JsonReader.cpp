// Parsing and failure texts for the record reader.
#include "story/records/JsonReader.h"

#include <fmt/format.h>

namespace json_detail {

std::string ParseDocument(std::string_view text, Element& root) {
  // One parser per thread keeps its buffers between documents; the root points into it.
  thread_local simdjson::dom::parser parser;
  const auto error = parser.parse(text.data(), text.size()).get(root);
  if (error == simdjson::SUCCESS) return {};
  if (error == simdjson::EMPTY) return "no JSON text";
  return fmt::format("not valid JSON ({})", simdjson::error_message(error));
}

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
