// The client posts the whole state back to the server, so whatever the server sends must come back
// unchanged: every field, null kept as null, empty kept as empty, 64-bit numbers exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "story/records/Json.h"
#include "story/records/Records.h"
#include "tests/story/StoryFixtures.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads text as T and writes it back; the failure text when it cannot be read.
template <class T>
std::string RoundTrip(std::string_view text) {
  auto record = ReadJson<T>(text);
  // The failure text is not JSON, so it cannot equal an expected text, and the mismatch shows why
  // the read failed.
  return record ? WriteJson(*record) : "read failed: " + record.Error();
}

using RoundTripFunction = std::string (*)(std::string_view);

// Parsed into ordered_json, which keeps keys in the order of the file; comparing dumps therefore
// checks the order of fields as well as their values. A call gives a fresh value that a test may
// alter.
Json StateFixture() { return Json::parse(LoadFixture("state_full.json")); }
Json EventFixture() { return Json::parse(LoadFixture("event_full.json")); }
Json AftermathFixture() { return Json::parse(LoadFixture("aftermath_full.json")); }

TEST(RecordsRoundTrip, FullStateComesBackByteForByte) {
  const std::string fixture = LoadFixture("state_full.json");
  auto state = ReadJson<State>(fixture);
  ASSERT_TRUE(state) << state.Error();

  // WriteJson puts no spaces between tokens, so the fixture goes through Compact before the two
  // are compared.
  EXPECT_EQ(WriteJson(*state), Compact(fixture));
}

// A round trip alone would miss a mistake that reading and writing share, such as two fields
// swapped both ways, so here the values in memory are checked directly.
TEST(RecordsRoundTrip, FullStateValuesAreReadExactly) {
  auto state = ReadJson<State>(LoadFixture("state_full.json"));
  ASSERT_TRUE(state) << state.Error();

  EXPECT_EQ(state->currentEvent, 9007199254740993);  // 2^53 + 1: lost by a double
  // Too large for 32 bits, so a narrower field would not hold it.
  EXPECT_EQ(state->updatedAt, 1718000000123);
  EXPECT_EQ(state->lastNameCode, "Ровенцев");
  EXPECT_EQ(state->nickName, "Ровень \"Шило\"");
  // Optional members are asserted before they are dereferenced: a missing one then ends the test
  // with a message instead of undefined behaviour.
  ASSERT_TRUE(state->location);
  EXPECT_EQ(state->location->type, "closed");
  ASSERT_TRUE(state->cmCrime);
  EXPECT_EQ(state->cmCrime->category, "hard");
  ASSERT_TRUE(state->variables);
  EXPECT_EQ(state->variables->at("gambling"), -1);
  // The order matters: the size is looked at only once the list is known to be present.
  ASSERT_TRUE(state->quests && state->quests->size() == 2);
  const Quest& gym = state->quests->front();
  ASSERT_TRUE(gym.tags && gym.tags->size() == 2);
  EXPECT_EQ(gym.tags->front().relationshipId, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(gym.tags->front().endNode->name, "fight_won");
  EXPECT_EQ(gym.tags->front()._operator, "+=");
  // The spelling is that of the JSON key, so correcting it in the record would stop the field from
  // matching the server's.
  EXPECT_TRUE(state->quests->back().isComplited);
  ASSERT_TRUE(state->nextEvents);
  EXPECT_EQ(*state->nextEvents, (std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::max(),
                                                           std::numeric_limits<std::int64_t>::min()}));
  EXPECT_EQ(state->shop->back().updatedAt, std::numeric_limits<std::int64_t>::max());
}

// The envelopes are put together from parts of the fixtures. Their keys must stand in the order in
// which the records write them, since the dumps are compared as text. In SelectVariantMessage a
// filled list, an empty one and a null one stand side by side.
TEST(RecordsRoundTrip, EveryRecordAndEnvelopeComesBackUnchanged) {
  const Json state = StateFixture();
  const Json event = EventFixture();
  const Json aftermath = AftermathFixture();
  const Json item = state["inventory"][1];
  const Json quest = state["quests"][0];
  const Json location = state["location"];

  const struct {
    const char* name;
    RoundTripFunction roundTrip;
    // nlohmann reads a braced list of pairs that start with a text as an object. Lists are
    // therefore spelled Json::array, so that their contents cannot be taken for an object.
    Json text;
  } cases[] = {
      {"Event", &RoundTrip<Event>, event},
      {"StoryAftermath", &RoundTrip<StoryAftermath>, aftermath},
      {"StateData", &RoundTrip<StateData>, {{"data", state}}},
      {"MoveMessage", &RoundTrip<MoveMessage>, {{"data", {{"state", state}, {"event", event}}}}},
      {"SelectVariantMessage",
       &RoundTrip<SelectVariantMessage>,
       {{"data",
         {{"state", state},
          {"aftermath", aftermath},
          {"addedItems", Json::array({item})},
          {"removedItems", Json::array()},
          {"yearlyRewardItems", nullptr},
          {"complitedQuests", Json::array({quest})},
          {"shopUpdated", true},
          {"newCellmate", false},
          {"isSuccess", true},
          {"oldCellmateDead", true},
          {"givenUpItems", Json::array({item})}}}}},
      {"ItemsMessage", &RoundTrip<ItemsMessage>, {{"data", state["shop"]}}},
      {"ListAnswer of Quest", &RoundTrip<ListAnswer<Quest>>, {{"data", {{"content", state["quests"]}}}}},
      {"ListAnswer of Location", &RoundTrip<ListAnswer<Location>>, {{"data", {{"content", Json::array({location})}}}}},
  };
  for (const auto& c : cases) {
    // The same dump is both the input and the expected output.
    EXPECT_EQ(c.roundTrip(c.text.dump()), c.text.dump()) << c.name;
  }
}

// Null and empty are different answers from the server (no chained events vs. an empty chain), so
// each must come back as it was sent.
TEST(RecordsRoundTrip, NullStaysNullAndEmptyStaysEmpty) {
  const struct {
    const char* record;
    RoundTripFunction roundTrip;
    Json fixture;
    // Path of the value to replace, in JSON Pointer form: "/variants/0/conditions" is the
    // conditions of the first variant.
    const char* pointer;
    // The literal nullptr becomes JSON null, while "null" in quotes becomes a text of four
    // letters; both appear for the same field, status.
    Json value;
  } cases[] = {
      {"State", &RoundTrip<State>, StateFixture(), "/nextEvents", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/nextEvents", Json::array()},
      {"State", &RoundTrip<State>, StateFixture(), "/location", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/nickName", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/nickName", ""},
      {"State", &RoundTrip<State>, StateFixture(), "/status", "null"},
      {"State", &RoundTrip<State>, StateFixture(), "/status", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/variables", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/variables", Json::object()},
      {"State", &RoundTrip<State>, StateFixture(), "/inventory", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/crime", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/id", nullptr},
      {"State", &RoundTrip<State>, StateFixture(), "/quests/0/tags/0/endNode", nullptr},
      {"StoryAftermath", &RoundTrip<StoryAftermath>, AftermathFixture(), "/changes", nullptr},
      {"StoryAftermath", &RoundTrip<StoryAftermath>, AftermathFixture(), "/changes", Json::array()},
      {"StoryAftermath", &RoundTrip<StoryAftermath>, AftermathFixture(), "/tags", nullptr},
      {"StoryAftermath", &RoundTrip<StoryAftermath>, AftermathFixture(), "/tags", Json::array()},
      {"Event", &RoundTrip<Event>, EventFixture(), "/variants/0/conditions", nullptr},
      {"Event", &RoundTrip<Event>, EventFixture(), "/variants/0/conditions", Json::array()},
      {"Event", &RoundTrip<Event>, EventFixture(), "/variants/1/depStat", "null"},
      {"Event", &RoundTrip<Event>, EventFixture(), "/variants", nullptr},
  };
  for (const auto& c : cases) {
    Json sent = c.fixture;
    // Assigning through the pointer replaces the value where it stands, so the key order is kept
    // and the dump differs from the fixture in this one value.
    sent[Json::json_pointer(c.pointer)] = c.value;
    EXPECT_EQ(c.roundTrip(sent.dump()), sent.dump()) << c.record << c.pointer << " = " << c.value.dump();
  }
}

TEST(RecordsRoundTrip, NullIsHeldApartFromEmptyAndFromTheTextNull) {
  auto withNulls = ReadJson<State>(R"({"nickName":null,"status":"null","nextEvents":null,"location":null})");
  // An empty object still makes a record: location is present with its fields at their defaults,
  // unlike the null in the text above.
  auto withEmpties = ReadJson<State>(R"({"nickName":"","status":"","nextEvents":[],"location":{}})");
  ASSERT_TRUE(withNulls && withEmpties);

  EXPECT_FALSE(withNulls->nickName.has_value());
  EXPECT_EQ(withNulls->status, "null");
  EXPECT_FALSE(withNulls->nextEvents.has_value());
  EXPECT_FALSE(withNulls->location.has_value());

  // An empty optional does not equal "", so this also proves that the text is present.
  EXPECT_EQ(withEmpties->nickName, "");
  EXPECT_EQ(withEmpties->status, "");
  ASSERT_TRUE(withEmpties->nextEvents.has_value());
  EXPECT_TRUE(withEmpties->nextEvents->empty());
  ASSERT_TRUE(withEmpties->location.has_value());
  EXPECT_EQ(withEmpties->location->id, 0);
}

TEST(RecordsRoundTrip, MissingKeysLeaveEmptyValuesAndAreWrittenInFull) {
  auto state = ReadJson<State>(R"({"money":5})");
  ASSERT_TRUE(state) << state.Error();
  EXPECT_EQ(state->money, 5);
  EXPECT_EQ(state->karma, 0);
  EXPECT_FALSE(state->tutorial);
  EXPECT_FALSE(state->status);
  EXPECT_FALSE(state->crime);
  EXPECT_FALSE(state->inventory);

  // Written back: every field in order, absent ones as null, numbers as 0, flags as false.
  const Json written = Json::parse(WriteJson(*state));
  std::vector<std::string> expectedKeys;
  // Fields() gives a tuple of field descriptions; the fold over the comma operator appends their
  // names from left to right, which is the order of writing.
  std::apply([&](const auto&... field) { (expectedKeys.emplace_back(field.name), ...); }, State::Fields());
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) {
    keys.push_back(key);
    // nlohmann does not count false as equal to 0, so the two defaults are tested separately. The
    // value 5 is accepted for money alone.
    EXPECT_TRUE(value.is_null() || value == 0 || value == false || (key == "money" && value == 5)) << key;
  }
  EXPECT_EQ(keys, expectedKeys);
  // Both lists above come from Fields(), so a field dropped there would vanish from both and go
  // unnoticed. The fixed count catches that, and must be changed along with the record.
  EXPECT_EQ(keys.size(), 56u);

  // The same rule for small records written from their defaults, with the exact text: numbers as
  // 0, optional members as null.
  EXPECT_EQ(WriteJson(Crime{}), R"({"id":0,"nameCode":null,"descriptionCode":null,"category":null})");
  EXPECT_EQ(WriteJson(RelTag{}), R"({"relationshipId":0,"endNode":null,"_operator":null,"value":null})");
}

TEST(RecordsRoundTrip, UnknownKeysAreIgnoredAndKeyOrderDoesNotMatter) {
  const Json fixture = StateFixture();
  // Reversed order, with unknown keys of every kind in between.
  std::vector<std::string> keys;
  for (const auto& [key, value] : fixture.items()) keys.push_back(key);
  Json shuffled = Json::object();
  // An unknown key comes first and holds an array, objects and a null, so the reader has to skip a
  // whole nested value before it meets a field it knows.
  shuffled["serverOnly"] = {{"nested", Json::array({1, {{"deep", {{"deeper", nullptr}}}}})}};
  // Insertion order is kept, so walking the keys backwards really reverses the text: a, b, c is
  // sent as c, b, a.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) shuffled[*key] = fixture[*key];
  // Unknown keys are also put inside a nested record and, below, inside a list element, where the
  // reader must skip them as it does at the top.
  shuffled["crime"]["legacyCode"] = "R-14";
  shuffled["inventory"][0]["weight"] = 1.25;
  shuffled["unknownList"] = Json::array({"a", 2, false, nullptr});

  auto state = ReadJson<State>(shuffled.dump());
  ASSERT_TRUE(state) << state.Error();
  // The output is back in the fixture's order and without the extra keys, since writing follows
  // the record and not the text that was read.
  EXPECT_EQ(WriteJson(*state), fixture.dump());
}

// A member's text is found as it stands, spacing and all, only where a read would take it from: once
// named on each level, and not inside a text. A name written with escapes is not looked into.
TEST(RecordsRoundTrip, AMembersTextIsFoundAsItStandsWhereAReadTakesItFrom) {
  // Uneven spacing and an escaped quote are deliberate: parsing this and writing it again would
  // give a different text, so a match shows that the original characters were returned.
  const std::string state = R"({ "money" : 5, "nickName": "Ров\"ень", "items": [ {"id": 1} ] })";
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> found;
  } cases[] = {
      {"nested", R"({"data":{"event":{"id":3},"state":)" + state + R"(},"ok":true})", state},
      {"spaced", "{ \"data\" :\n { \"state\" :  " + state + " } }", state},
      {"an escaped name", "{\"data\":{\"st\\u0061te\":" + state + "}}", std::nullopt},
      {"escapes passed over", R"({"x":{"e\"}":1},"data":{"v":"\\\"}","state":[1]}})", "[1]"},
      {"an array", R"({"data":{"state":[1, [2], {"a":"]"}]}})", R"([1, [2], {"a":"]"}])"},
      {"named twice inside", R"({"data":{"state":{"money":1},"state":{"money":2}}})", std::nullopt},
      {"named twice outside", R"({"data":{"state":{"money":1}},"data":{}})", std::nullopt},
      {"missing", R"({"data":{"event":{"id":3}}})", std::nullopt},
      {"null", R"({"data":{"state":null}})", std::nullopt},
      {"a number", R"({"data":{"state":5}})", std::nullopt},
      {"only in a text", R"({"data":"{\"state\":{}}"})", std::nullopt},
      {"not an object", R"([{"data":{"state":{}}}])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Names run from the outer level inwards. Braces, brackets and quotes within texts must not
    // count as structure: the array row holds "]" as a text, and its result still runs to the real
    // closing bracket.
    const auto found = MemberText(c.text, {"data", "state"});
    // The view is copied into a string so that it can be compared with the expected optional,
    // including the case where both are empty.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.found);
    if (found) {
      // Equal addresses prove that nothing was copied, so the view is valid only as long as the
      // searched text lives.
      EXPECT_EQ(found->data(), c.text.data() + c.text.find(*found)) << "a view into the text itself";
    }
  }
  // What a record read from the answer reads from the text found.
  const std::string answer = R"({"data":{"state":)" + state + "}}";
  const auto read = ReadJson<MoveMessage>(answer);
  ASSERT_TRUE(read) << read.Error();
  // Reading the member by itself must agree with reading the whole envelope. The nickname is a
  // good probe because its escaped quote has to be decoded on both ways.
  EXPECT_EQ(ReadJson<State>(*MemberText(answer, {"data", "state"}))->nickName, read->data->state->nickName);
}

}  // namespace
