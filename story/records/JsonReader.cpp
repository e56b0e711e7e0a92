// Parsing and failure texts for the record reader.
#include "story/records/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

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

namespace {

// The bytes a container's walk stops at: a string's start and the brackets.
constexpr std::array<bool, 256> kStructural = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'"', '{', '}', '[', ']'}) stops[c] = true;
  return stops;
}();

// Moves over whole JSON text without reading it into values: strings are passed to their closing quote,
// containers by their brackets. It never reads past the text's end; on a text
// that is not JSON it stops with false or gives a span that means nothing.
class TextScan {
 public:
  explicit TextScan(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  const char* at() const { return at_; }
  void Blanks() {
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }
  bool Take(char c) {
    Blanks();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool Next(char c) {
    Blanks();
    return at_ < end_ && *at_ == c;
  }

  // Past the string that starts here; `inside` is its text between the quotes, escapes unread.
  bool String(std::string_view& inside) {
    if (at_ == end_ || *at_ != '"') return false;
    const char* const start = ++at_;
    for (;;) {
      const auto* quote = static_cast<const char*>(std::memchr(at_, '"', static_cast<std::size_t>(end_ - at_)));
      if (!quote) return false;
      const char* run = quote;
      while (run > start && run[-1] == '\\') --run;
      at_ = quote + 1;
      if ((quote - run) % 2 == 0) {  // not itself escaped
        inside = std::string_view(start, static_cast<std::size_t>(quote - start));
        return true;
      }
    }
  }

  // Past the value that starts here.
  bool Value() {
    Blanks();
    if (at_ == end_) return false;
    std::string_view inside;
    if (*at_ == '"') return String(inside);
    if (*at_ != '{' && *at_ != '[') {
      while (at_ < end_ && *at_ != ',' && *at_ != '}' && *at_ != ']' && *at_ != ' ' && *at_ != '\t' &&
             *at_ != '\n' && *at_ != '\r') {
        ++at_;
      }
      return true;
    }
    std::size_t open = 0;
    while (at_ < end_) {
      while (at_ < end_ && !kStructural[static_cast<unsigned char>(*at_)]) ++at_;
      if (at_ == end_) break;
      switch (*at_) {
        case '"':
          if (!String(inside)) return false;
          continue;
        case '{':
        case '[':
          ++open;
          break;
        case '}':
        case ']':
          if (--open == 0) {
            ++at_;
            return true;
          }
          break;
        default:
          break;
      }
      ++at_;
    }
    return false;
  }

 private:
  const char* at_;
  const char* end_;
};

// Finds the object or array at keys [key, end) from here, passing over every other member of each object
// on the way. A member name written with escapes could be any name: it gives up.
bool FindText(TextScan& scan, const std::string_view* key, const std::string_view* end, std::string_view& found) {
  if (key == end) {
    if (!scan.Next('{') && !scan.Next('[')) return false;
    const char* start = scan.at();
    if (!scan.Value()) return false;
    found = std::string_view(start, static_cast<std::size_t>(scan.at() - start));
    return true;
  }
  if (!scan.Take('{') || scan.Take('}')) return false;
  bool seen = false;
  do {
    std::string_view name;
    scan.Blanks();
    if (!scan.String(name) || name.find('\\') != std::string_view::npos || !scan.Take(':')) return false;
    if (name != *key) {
      if (!scan.Value()) return false;
      continue;
    }
    if (seen || !FindText(scan, key + 1, end, found)) return false;
    seen = true;
  } while (scan.Take(','));
  return seen && scan.Take('}');
}

}  // namespace

std::optional<std::string_view> MemberText(std::string_view text, std::initializer_list<std::string_view> path) {
  TextScan scan(text);
  std::string_view found;
  if (!FindText(scan, path.begin(), path.end(), found)) return std::nullopt;
  return found;
}
