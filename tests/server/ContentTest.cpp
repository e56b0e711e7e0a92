// The story content: the project's own loads and exercises every path the client has; damaged
// content is refused with a message that names the fault.
#include <gtest/gtest.h>

#include <set>

#include "server/Content.h"
#include "tests/server/ServerTestContent.h"

namespace {

using nlohmann::json;

// Loads the project's story once, on first use, and shares it between the tests that only read it:
// one walks the events and gathers what they exercise into sets, which are then compared with the
// required names, and one looks for the item pictures on disk. The last test takes the opposite
// side, loading a separately damaged copy for each case and expecting a refusal with a telling
// message. A failed load of the project's story is recorded as a test failure and leaves an empty
// Content.
const Content& ProjectContent() {
  static const Content content = [] {
    Result<Content> loaded = Content::Load(std::string(MORVANE_CONTENT_DIR) + "/story");
    EXPECT_TRUE(loaded) << loaded.Error();
    return loaded ? std::move(loaded).Value() : Content{};
  }();
  return content;
}

TEST(Content, TheProjectsStoryExercisesEveryPathOfTheClient) {
  const Content& content = ProjectContent();
  ASSERT_FALSE(content.events.empty());
  // Tags gathered along the walk. Spelling matters: a tag inserted here and the name looked for
  // below must match exactly.
  std::set<std::string> seen;
  std::set<std::string> variables;
  std::set<std::string> conditionNames;
  bool lowBand = false, highBand = false;
  for (const auto& def : content.events) {
    if (def.chainOnly) seen.insert("chained event");
    if (def.event.eventDrama == "critical") seen.insert("critical event");
    // The two bands are judged by opposite ends of the range: an event for the lowest ranks must
    // end below 100, one for the highest must begin at 600 or later.
    if (def.event.maxRank < 100) lowBand = true;
    if (def.event.minRank >= 600) highBand = true;
    for (int location : def.locations) {
      if (content.FindLocation(location)->type == "closed") seen.insert("event in a closed location");
    }
    // Outcomes run parallel to variants: outcomes[i] holds the success and failure of variant i,
    // hence the shared index.
    for (std::size_t i = 0; i < def.event.variants->size(); ++i) {
      const StoryVariant& variant = (*def.event.variants)[i];
      const bool stat = variant.depStat != "none";
      if (variant.karmaCost > 0) seen.insert(stat ? "karma price with a stat" : "karma price without a stat");
      if (variant.variantCost > 0) seen.insert("money price");
      for (const auto& condition : variant.conditions.value_or(std::vector<EventCondition>{})) {
        conditionNames.insert(condition.variableName.value_or(""));
      }
      for (const OutcomeDef* outcome : {&def.outcomes[i].success, &def.outcomes[i].failure}) {
        if (!outcome->next.empty()) seen.insert("chain");
        // A death outside a critical event does not count towards the required path.
        if (outcome->death && def.event.eventDrama == "critical") seen.insert("death");
        if (outcome->release) seen.insert("release");
        if (outcome->shopRefresh) seen.insert("shop refresh");
        if (!outcome->cellmate.empty()) seen.insert("cellmate " + outcome->cellmate);
        if (!outcome->removeCategory.empty()) seen.insert("search");
        for (const auto& [name, amount] : outcome->variables) variables.insert(name);
        for (const auto& change : *outcome->aftermath.changes) {
          const std::string name = *change.variableName;
          // Any operator other than "-=" counts as lengthening, a plain assignment included.
          if (name == "term") seen.insert(change._operator == "-=" ? "term shortened" : "term lengthened");
          // The name is tested first so that stoi sees only location values; it would throw on
          // text such as a nickname. The location found is used without a null check, which relies
          // on Load refusing moves to unknown locations.
          if (name == "location" && content.FindLocation(std::stoi(*change.value))->type == "closed") {
            seen.insert("move to a closed location");
          }
          seen.insert("change " + name);
        }
      }
    }
  }
  // Tags beyond this list are harmless, as only presence is checked. EXPECT lets one run report
  // every missing path.
  for (const char* path : {"chained event",
                           "critical event",
                           "event in a closed location",
                           "karma price with a stat",
                           "karma price without a stat",
                           "money price",
                           "chain",
                           "death",
                           "release",
                           "shop refresh",
                           "cellmate dead",
                           "cellmate free",
                           "search",
                           "term shortened",
                           "term lengthened",
                           "move to a closed location",
                           "change money",
                           "change karma",
                           "change rank",
                           "change debt",
                           "change informer",
                           "change cmRelations",
                           "change location",
                           "change stats",
                           "change nickName"}) {
    EXPECT_TRUE(seen.contains(path)) << "no content for: " << path;
  }
  // Names of conditions are matched by case, and "cmrelations" here differs from the "cmRelations"
  // of the changes above.
  for (const char* name : {"rank", "age", "cmrelations", "illegalThings", "other_legal", "PerkCat", "food", "smoke"}) {
    EXPECT_TRUE(conditionNames.contains(name)) << "no variant condition on " << name;
  }
  for (const char* name :
       {"jobrefuse", "illegal", "gambling", "stealFail", "killzek", "fightzek", "fightsecurity", "conflict", "help"}) {
    EXPECT_TRUE(variables.contains(name)) << "no outcome raises the story variable " << name;
  }
  EXPECT_TRUE(lowBand && highBand) << "events for the lowest and the highest rank bands";
  std::set<std::string> prizes;
  for (const auto& quest : content.quests) prizes.insert(*quest.quest.prizeType);
  // An exact comparison: a third prize type fails just as a missing one does.
  EXPECT_EQ(prizes, (std::set<std::string>{"karma", "money"}));
  int closed = 0;
  // The comparison adds 1 for a closed location and 0 for another.
  for (const auto& location : content.locations) closed += location.type == "closed";
  EXPECT_GE(closed, 2);
  EXPECT_GE(content.locations.size(), 6u);
  EXPECT_GE(content.events.size(), 60u);
  EXPECT_GE(content.items.size(), 20u);
  EXPECT_GE(content.quests.size(), 9u) << "eight quests and the share quest";
  std::set<std::string> legality;
  for (const auto& def : content.items) {
    const std::string& category = *def.item.category;
    // Whatever is not in these four categories counts as legal, so a new illegal category has to
    // be added here.
    const bool illegal =
        category == "weapon" || category == "alcohol" || category == "narco" || category == "other_illegal";
    legality.insert(illegal ? "illegal" : "legal");
  }
  EXPECT_EQ(legality.size(), 2u);
}

TEST(Content, EveryItemHasBothPictures) {
  for (const auto& def : ProjectContent().items) {
    for (const char* size : {"_small.png", "_large.png"}) {
      // An item with nameCode "knife" would need knife_small.png and knife_large.png.
      const auto path = std::filesystem::path(MORVANE_CONTENT_DIR) / "game-images" / (*def.item.nameCode + size);
      EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
  }
}

TEST(Content, DamagedContentIsRefusedNamingTheFault) {
  struct Case {
    const char* file;
    std::function<void(json&)> edit;
    const char* message;
  };
  // Each case breaks one file in one way. Several sit just past a rule: 4294967336 is 2^32 + 40,
  // which would pass for 40 if cut to 32 bits; [97, 3] has its ends swapped; 6.5 is not whole. The
  // event cases depend on the order in the fixture file, where v[1] is event 900002.
  const std::vector<Case> cases = {
      {"locations.json",
       [](json& v) {
         // Only the location is removed; the outcome that moves there stays, and that dangling
         // reference is what gets reported.
         v.erase(std::remove_if(v.begin(), v.end(), [](const json& l) { return l["id"] == 6; }), v.end());
       },
       "moves to unknown location 6"},
      {"events/zz_rule_fixture.json", [](json& v) { v[0]["variants"][0]["success"]["next"] = {777777}; },
       "chains to unknown event 777777"},
      {"events/zz_rule_fixture.json", [](json& v) { v[1]["variants"][0]["success"]["addItems"] = {4242}; },
       "gives unknown item 4242"},
      {"events/zz_rule_fixture.json", [](json& v) { v.push_back(v[1]); }, "event 900002: id used twice"},
      {"events/zz_rule_fixture.json", [](json& v) { v[1]["variants"][0]["depStat"] = "charm"; }, "depStat \"charm\""},
      {"events/zz_rule_fixture.json",
       [](json& v) {
         v[1]["variants"][0]["success"]["changes"] = json::parse(R"([{"variableName":"fame","value":"1"}])");
       },
       "unknown change \"fame\""},
      {"i18n/en.json", [](json& v) { v.erase("event_900001"); }, "i18n/en.json: no translation for \"event_900001\""},
      {"quests.json",
       [](json& v) {
         v.erase(
             std::remove_if(v.begin(), v.end(), [](const json& q) { return q["nameCode"] == Content::kShareQuest; }),
             v.end());
       },
       "the share quest"},
      {"items.json", [](json& v) { v = "not a list"; }, "items.json: must be an array"},
      {"items.json", [](json& v) { v.push_back(v[0]); }, "items.json: item id 1 used twice"},
      {"categories.json", [](json& v) { v.erase(v.begin()); }, "category \"lite\" is missing"},
      {"events/zz_rule_fixture.json",
       [](json& v) {
         // stoi would accept this plus sign, and the leading space in the next case, so these two
         // pin a stricter reading of numbers.
         v[1]["variants"][0]["success"]["changes"] = json::parse(R"([{"variableName":"money","value":"+5"}])");
       },
       "change of \"money\" needs a decimal value"},
      {"events/zz_rule_fixture.json",
       [](json& v) { v[1]["requires"] = json::parse(R"([{"variableName":"money","_operator":">","value":" 5"}])"); },
       "requirement on \"money\" needs a decimal value"},
      {"events/zz_rule_fixture.json",
       [](json& v) {
         v[1]["variants"][1]["conditions"] =
             json::parse(R"([{"variableName":"other_legal","variableValue":"knife","_operator":"==","value":"1"}])");
       },
       "other_legal needs an item id"},
      {"balance.json", [](json& v) { v.erase("termCap"); }, "balance.json: \"termCap\" is missing"},
      {"balance.json", [](json& v) { v["shopRestockMonths"] = 0; },
       "\"shopRestockMonths\" must be a whole number from 1"},
      {"balance.json", [](json& v) { v["shopSize"] = "5"; }, "\"shopSize\" must be a whole number"},
      {"balance.json", [](json& v) { v["lastEventsKept"] = 4294967336ull; },
       "\"lastEventsKept\" must be a whole number"},
      {"balance.json", [](json& v) { v["chance"] = json::parse("[97, 3]"); },
       "\"chance\" must be [min, max] within 0..100"},
      {"balance.json", [](json& v) { v["skills"] = json::parse("[0, 6.5]"); }, "\"skills\" must be [min, max]"},
      {"balance.json", [](json& v) { v["newCellmateRelations"] = 3; }, "\"newCellmateRelations\" must lie within"},
      {"balance.json", [](json& v) { v["termcap"] = 1200; }, "balance.json: unknown number \"termcap\""},
      {"balance.json", [](json& v) { v["money"] = json::parse("[0, 2000000000]"); }, "\"money\" must be [min, max]"},
      {"balance.json", [](json& v) { v = json::array(); }, "balance.json: must be an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The content is written anew for each case, so damage never adds up from one case to the
    // next. The callback sees the files by name and edits only the one the case names.
    ServerTestContent files([&](const std::string& file, json& value) {
      if (file == c.file) c.edit(value);
    });
    Result<Content> loaded = Content::Load(files.StoryDir());
    // Error() is read only once the load is known to have failed. Being an ASSERT, this ends the
    // test at the first damaged content that loads.
    ASSERT_FALSE(loaded);
    // A substring is enough, so the expected text may leave out the rest of the message.
    EXPECT_NE(loaded.Error().find(c.message), std::string::npos) << loaded.Error();
  }
}

}  // namespace
