// The offer of variants as the client computes it, which the simulation relies on, and the
// server's own event conditions.
#include <gtest/gtest.h>

#include "server/VariantOffer.h"

namespace {

// The optional variableValue comes last here so that most rows can leave it out, while in
// EventCondition it is the second field. Keep the two orders apart when adding a row.
EventCondition C(const char* name, const char* op, const char* value, OptionalText variableValue = std::nullopt) {
  return EventCondition{name, std::move(variableValue), op, value};
}

// Builds a state by hand, without the content, so the category of an item is whatever the row
// says. The inventory is created even for an empty list, so it is present and empty rather than
// absent.
State Holding(std::initializer_list<std::pair<int, const char*>> items) {
  State state;
  state.rank = 300;
  state.age = 25;
  state.inventory.emplace();
  for (const auto& [id, category] : items) {
    Item item;
    item.id = id;
    item.category = category;
    state.inventory->push_back(item);
  }
  return state;
}

TEST(VariantOffer, FollowsTheClientsRules) {
  const State state = Holding({{16, "alcohol"}, {16, "alcohol"}, {1, "food"}});
  struct Case {
    const char* what;
    std::vector<EventCondition> conditions;
    bool offered;
  };
  // An absent figure is not simply zero: it passes "< 1", "== 0" and "!= 3" but fails "< 2" and ">
  // -1", which zero would pass. The conditions are alternatives, one that holds is enough, except
  // that other_legal settles the matter alone: no copy of item 10 is held, so the food held does
  // not help. An operator that is not known fails, even where 300 >= 1 would be true.
  const std::vector<Case> cases = {
      {"no conditions", {}, true},
      {"rank above 300 fails at 300", {C("rank", ">", "300")}, false},
      {"rank below 301", {C("rank", "<", "301")}, true},
      {"absent figure with < 1", {C("weapon", "<", "1")}, true},
      {"absent figure with < 2", {C("weapon", "<", "2")}, false},
      {"absent figure with == 0", {C("weapon", "==", "0")}, true},
      {"absent figure with != 3", {C("weapon", "!=", "3")}, true},
      {"absent figure with > -1", {C("weapon", ">", "-1")}, false},
      {"illegal things counted", {C("illegalThings", "==", "2")}, true},
      {"any condition suffices", {C("rank", ">", "900"), C("food", ">", "0")}, true},
      {"other_legal decides alone", {C("other_legal", ">", "0", "10"), C("food", ">", "0")}, false},
      {"other_legal counts copies by id", {C("other_legal", "==", "2", "16")}, true},
      {"PerkCat names a held category", {C("PerkCat", "==", "alcohol")}, true},
      {"PerkCat names a category not held", {C("PerkCat", "==", "sweets")}, false},
      {"unknown operator", {C("rank", ">=", "1")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VariantOffer::Offered(state, c.conditions), c.offered);
  }
  EXPECT_TRUE(VariantOffer::Offered(state, std::nullopt));
}

TEST(VariantOffer, EventConditionsMustAllHold) {
  State state = Holding({{18, "narco"}});
  state.money = 30;
  state.term = 20;
  state.termCounter = 16;
  state.variables = std::map<std::string, std::int32_t, std::less<>>{{"jobrefuse", 1}};
  EXPECT_TRUE(VariantOffer::AllHold(state, {}));
  // The months left are 20 - 16 = 4, and one "narco" item is held, so all three conditions hold.
  EXPECT_TRUE(VariantOffer::AllHold(state, {C("money", ">", "20"), C("narco", "==", "1"), C("months_left", "<", "5")}));
  // The money is enough but the variable is 1. For a variant the first condition would do; an
  // event needs both.
  EXPECT_FALSE(VariantOffer::AllHold(state, {C("money", ">", "20"), C("var:jobrefuse", "==", "0")}));
  EXPECT_TRUE(VariantOffer::AllHold(state, {C("var:gambling", "==", "0")})) << "an absent variable is 0";
  // A value that is not a number makes the condition fail instead of being read as 0, which 30
  // would exceed.
  EXPECT_FALSE(VariantOffer::AllHold(state, {C("money", ">", "lots")}));
}

}  // namespace
