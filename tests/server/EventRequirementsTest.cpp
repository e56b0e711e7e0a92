// An event's own conditions: every one must hold, over more of the state than variant conditions see.
#include <gtest/gtest.h>

#include "server/EventRequirements.h"

namespace {

// Builds one state and checks lists of conditions against it, covering money, item categories,
// months left and story variables. The conditions made here carry no variableValue.
EventCondition C(const char* name, const char* op, const char* value) {
  return EventCondition{name, std::nullopt, op, value};
}

TEST(EventRequirements, EveryConditionMustHold) {
  State state;
  state.inventory = std::vector<Item>{Item{}};
  state.inventory->front().id = 18;
  state.inventory->front().category = "narco";
  state.money = 30;
  state.term = 20;
  state.termCounter = 16;
  state.variables = OrderedTextMap<std::int32_t>{{"jobrefuse", 1}};
  // No conditions means nothing can fail.
  EXPECT_TRUE(EventRequirements::AllHold(state, {}));
  // Money is 30, one narco item is held, and months_left is 20 - 16 = 4, below 5.
  EXPECT_TRUE(
      EventRequirements::AllHold(state, {C("money", ">", "20"), C("narco", "==", "1"), C("months_left", "<", "5")}));
  EXPECT_FALSE(EventRequirements::AllHold(state, {C("money", ">", "20"), C("var:jobrefuse", "==", "0")}));
  EXPECT_TRUE(EventRequirements::AllHold(state, {C("var:gambling", "==", "0")})) << "an absent variable is 0";
  EXPECT_FALSE(EventRequirements::AllHold(state, {C("money", ">", "lots")}));
  // Read as 20 this would hold, since 30 > 20; the plus sign alone makes it fail.
  EXPECT_FALSE(EventRequirements::AllHold(state, {C("money", ">", "+20")})) << "numbers read as the client reads them";
  EXPECT_FALSE(EventRequirements::AllHold(state, {C("money", ">=", "20")})) << "an unknown operator never holds";
}

}  // namespace
