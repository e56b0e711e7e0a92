// A server answer or a cache file that does not fit its record is refused with a text that names
// the record and the path to the bad value, instead of a crash, an exception or a silent wrap.
#include <gtest/gtest.h>

#include <string>

#include "story/records/Json.h"
#include "story/records/Records.h"

namespace {

// Turns the outcome of a read into one string, so that refusals can be listed in tables and
// compared as text. ReadError takes the record type as its template argument and its instances
// share one signature, which lets a single table mix states, envelopes and lists through a
// function pointer. A text that parses but does not fit its record is matched against the full
// message; a text that is not JSON is matched by the start of the message, up to the parser's own
// detail.
template <class T>
std::string ReadError(std::string_view text) {
  auto record = ReadJson<T>(text);
  // A read that wrongly succeeds yields a marker no expected message equals, so the failing case
  // says plainly what happened.
  return record ? "<read ok>" : record.Error();
}

using ReadErrorFunction = std::string (*)(std::string_view);

// A path starts with the record's name, then adds a dot for a field or map key and a zero-based
// index for a list element. With two items, the second holding "cheap" as its price, the path is
// State.inventory[1].priceInStore. The list envelope appears as plain ListAnswer, without its
// element type. An integer must also be written as one: 1e3 is refused although its value is
// whole.
TEST(RecordsReadError, NamesTheRecordAndTheFieldPath) {
  const struct {
    // Holds an instance such as ReadError<State>, so the record type is chosen per row.
    ReadErrorFunction read;
    std::string text;
    std::string error;
  } cases[] = {
      // Not an object at all.
      {&ReadError<State>, "[]", "State: expected object"},
      {&ReadError<State>, "null", "State: expected object"},
      {&ReadError<State>, R"("state")", "State: expected object"},
      {&ReadError<State>, "", "State: no JSON text"},
      // Scalars of the wrong type.
      {&ReadError<State>, R"({"money":"100"})", "State.money: expected integer"},
      {&ReadError<State>, R"({"money":1.5})", "State.money: expected integer"},
      {&ReadError<State>, R"({"money":true})", "State.money: expected integer"},
      {&ReadError<State>, R"({"money":null})", "State.money: expected integer"},
      {&ReadError<State>, R"({"tutorial":1})", "State.tutorial: expected boolean"},
      {&ReadError<State>, R"({"nickName":5})", "State.nickName: expected text"},
      {&ReadError<State>, R"({"status":{}})", "State.status: expected text"},
      // Integers beyond the field's width.
      {&ReadError<State>, R"({"money":2147483648})",
       "State.money: integer 2147483648 out of range -2147483648..2147483647"},
      {&ReadError<State>, R"({"karma":-2147483649})",
       "State.karma: integer -2147483649 out of range -2147483648..2147483647"},
      {&ReadError<State>, R"({"currentEvent":9223372036854775808})",
       "State.currentEvent: integer 9223372036854775808 out of range -9223372036854775808..9223372036854775807"},
      // Nested records, lists and maps.
      {&ReadError<State>, R"({"crime":"robbery"})", "State.crime: expected object"},
      {&ReadError<State>, R"({"crime":{"id":"14"}})", "State.crime.id: expected integer"},
      {&ReadError<State>, R"({"inventory":{}})", "State.inventory: expected array"},
      {&ReadError<State>, R"({"inventory":[{"id":1},{"priceInStore":"cheap"}]})",
       "State.inventory[1].priceInStore: expected integer"},
      {&ReadError<State>, R"({"inventory":[null]})", "State.inventory[0]: expected object"},
      {&ReadError<State>, R"({"lastEvents":[1,2,null]})", "State.lastEvents[2]: expected integer"},
      {&ReadError<State>, R"({"variables":[]})", "State.variables: expected object"},
      {&ReadError<State>, R"({"variables":{"debt":"1"}})", "State.variables.debt: expected integer"},
      {&ReadError<State>, R"({"quests":[{"tags":[{},{"endNode":{"name":7}}]}]})",
       "State.quests[0].tags[1].endNode.name: expected text"},
      // Envelopes carry their own path.
      {&ReadError<SelectVariantMessage>, R"({"data":{"aftermath":{"changes":[{"_operator":1}]}}})",
       "SelectVariantMessage.data.aftermath.changes[0]._operator: expected text"},
      {&ReadError<MoveMessage>, R"({"data":{"event":{"variants":[{"conditions":[{"value":3}]}]}}})",
       "MoveMessage.data.event.variants[0].conditions[0].value: expected text"},
      {&ReadError<MoveMessage>, R"({"data":{"state":{"cmCrime":{"id":4294967296}}}})",
       "MoveMessage.data.state.cmCrime.id: integer 4294967296 out of range -2147483648..2147483647"},
      {&ReadError<ListAnswer<Quest>>, R"({"data":{"content":[{"isComplited":"yes"}]}})",
       "ListAnswer.data.content[0].isComplited: expected boolean"},
      {&ReadError<ItemsMessage>, R"({"data":[{"updatedAt":1e3}]})", "ItemsMessage.data[0].updatedAt: expected integer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(c.text), c.error) << c.text;
  }
}

TEST(RecordsReadError, TextThatIsNotJsonIsRefusedWhole) {
  // Rows here fail in the parser, so no field path is expected. Compare 9223372036854775808 in the
  // test above: it still fits 64 unsigned bits, so it parses and is refused at its field. The
  // nested rows sit under an unknown key, which shows that skipped values are checked too. In the
  // last row the outer object is one level and the 64 arrays bring the depth to 65.
  const std::string cases[] = {
      R"({"money":1,)",                                                              // cut short
      R"({"money":1} trailing)",                                                     // something after the object
      R"({"nickName":"unterminated})",                                               // open string
      "{\"nickName\":\"\xC3\x28\"}",                                                 // invalid UTF-8
      R"({"nickName":"\ud800"})",                                                    // a lone surrogate
      R"({"money":123456789012345678901234567890})",                                 // wider than 64 bits
      R"({"unknown":)" + std::string(100000, '[') + std::string(100000, ']') + "}",  // nested past any limit
      R"({"unknown":)" + std::string(64, '[') + std::string(64, ']') + "}",          // one past the limit of 64
  };
  for (const auto& text : cases) {
    const std::string error = ReadError<State>(text);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The text is cut to 60 characters to keep the row with 200,000 brackets from flooding
    // the log.
    EXPECT_EQ(error.rfind("State: not valid JSON (", 0), 0u) << text.substr(0, 60) << " -> " << error;
  }
}

}  // namespace
