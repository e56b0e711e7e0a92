// Limits on JSON from outside: nesting is counted outside strings only, the limit itself is allowed,
// and what breaks a limit is refused before any parser or writer runs.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/OutsideJson.h"

namespace {

// Gives `depth` opening brackets and as many closing ones, so Nested(2) is "[[]]".
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(OutsideJson, NestingIsCountedOutsideStringsAndTheLimitItselfIsAllowed) {
  struct Case {
    std::string text;
    bool within;
  };
  // An enclosing object or array counts as a level: around Nested(63) it makes 64 and passes,
  // around Nested(64) it makes 65 and fails. An escaped quote keeps a string open, so the brackets
  // after it do not count, while an escaped backslash lets the next quote close the string.
  const Case cases[] = {
      {Nested(64), true},
      {Nested(65), false},
      {"{\"a\":" + Nested(63) + "}", true},
      {"{\"a\":" + Nested(64) + "}", false},
      {"\"" + std::string(1000, '[') + "\"", true},
      {R"(["\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["])", true},
      {R"(["\\")" + Nested(64) + "]", false},
      {std::string(100'000, '['), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(OutsideJson::Problem(c.text).empty(), c.within) << OutsideJson::Problem(c.text);
    EXPECT_EQ(OutsideJson::Parse(c.text).is_discarded(), !c.within);
  }
  EXPECT_EQ(OutsideJson::Problem(Nested(65)), "JSON nests deeper than 64 levels");
}

TEST(OutsideJson, ATextLargerThanTheLimitIsNotParsed) {
  // The first text is 15 bytes long and fits; the second is valid JSON of 17 bytes, so only its
  // size can get it discarded.
  const OutsideJson::Limits small{16};
  EXPECT_TRUE(OutsideJson::Parse(R"({"data":"0123"})", small).is_object());
  EXPECT_TRUE(OutsideJson::ParseOrdered(R"({"data":"012345"})", small).is_discarded());
  EXPECT_EQ(OutsideJson::Problem(std::string(17, ' '), small), "JSON text of 17 bytes is larger than 16 bytes");
  EXPECT_TRUE(OutsideJson::Parse("{not json").is_discarded());
}

}  // namespace
