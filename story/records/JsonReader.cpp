// Parsing and failure texts for the record reader.
#include "story/records/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/json/JsonLimits.h"
#include "story/records/Json.h"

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

}  // namespace json_detail

std::optional<std::string_view> MemberText(std::string_view, std::initializer_list<std::string_view>) {
  return std::nullopt;
}

namespace json_detail {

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

namespace {

// Finds the value at keys [key, end) below `value`, reading every member of each object on the way.
bool FindText(simdjson::ondemand::value value, const std::string_view* key, const std::string_view* end,
              std::string_view& found) {
  using simdjson::SUCCESS;
  if (key == end) {
    simdjson::ondemand::json_type type;
    if (value.type().get(type) != SUCCESS) return false;
    if (type == simdjson::ondemand::json_type::object) {
      simdjson::ondemand::object object;
      return value.get_object().get(object) == SUCCESS && object.raw_json().get(found) == SUCCESS;
    }
    if (type == simdjson::ondemand::json_type::array) {
      simdjson::ondemand::array array;
      return value.get_array().get(array) == SUCCESS && array.raw_json().get(found) == SUCCESS;
    }
    return false;
  }
  simdjson::ondemand::object object;
  if (value.get_object().get(object) != SUCCESS) return false;
  bool seen = false;
  for (auto&& member : object) {
    simdjson::ondemand::field field;
    std::string_view name;
    if (std::move(member).get(field) != SUCCESS || field.unescaped_key().get(name) != SUCCESS) return false;
    if (name != *key) continue;  // its value is passed over by the next step
    if (seen || !FindText(field.value(), key + 1, end, found)) return false;
    seen = true;
  }
  return seen;
}

}  // namespace

}  // namespace json_detail

std::optional<std::string_view> MemberText(std::string_view text, std::initializer_list<std::string_view> path) {
  // The reader wants room after the text; a copy of it kept for the thread has that room.
  thread_local std::string padded;
  thread_local simdjson::ondemand::parser parser;
  padded.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  padded.assign(text);
  simdjson::ondemand::document document;
  simdjson::ondemand::value root;
  if (parser.iterate(padded.data(), padded.size(), padded.capacity()).get(document) != simdjson::SUCCESS ||
      document.get_value().get(root) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  std::string_view found;
  if (!json_detail::FindText(root, path.begin(), path.end(), found)) return std::nullopt;
  // The reader's view runs on to the next token, over the blanks after the value.
  found = found.substr(0, found.find_last_not_of(" \t\r\n") + 1);
  return text.substr(static_cast<std::size_t>(found.data() - padded.data()), found.size());
}

namespace json_detail {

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
