/*
 * Tests a list of conditions against one state, stopping at the first that fails. Each condition's
 * name picks a number from the state's own fields, its story variables or the figure table, in
 * that order, and Rules::Compare weighs it against the condition's value. The shorter overload
 * builds the figure table itself and hands over to the other.
 */
#include "server/EventRequirements.h"

#include "story/rules/Conditions.h"
#include "story/rules/Numbers.h"

namespace EventRequirements {

bool AllHold(const State& state, const std::vector<EventCondition>& conditions) {
  // Returns before the figure table is built, which an empty list does not need.
  if (conditions.empty()) return true;
  return AllHold(state, conditions, Rules::Figures(state));
}

bool AllHold(const State& state, const std::vector<EventCondition>& conditions, const Rules::FigureTable& figures) {
  for (const auto& condition : conditions) {
    const std::string name = condition.variableName.value_or("");
    const auto v = Rules::ReadInt(condition.value);
    if (!v) return false;
    std::int32_t s = 0;
    if (name == "money") {
      s = state.money;
    } else if (name == "karma") {
      s = state.karma;
    } else if (name == "informer") {
      s = state.informer;
    } else if (name == "strength") {
      s = state.strength;
    } else if (name == "vitality") {
      s = state.vitality;
    } else if (name == "agility") {
      s = state.agility;
    } else if (name == "termCounter") {
      s = state.termCounter;
    } else if (name == "months_left") {
      // Months still to serve: term 24 with termCounter 20 gives 4.
      s = state.term - state.termCounter;
    } else if (name == "step") {
      s = state.step;
    } else if (name.starts_with("var:")) {
      if (state.variables) {
        const auto found = state.variables->find(name.substr(4));
        // A variable the state does not carry leaves s at 0 and is compared as 0.
        if (found != state.variables->end()) s = found->second;
      }
    } else if (const auto found = figures.find(name); found != figures.end()) {
      s = found->second;
    }
    // A comparison that yields no result counts as not held.
    if (!Rules::Compare(condition._operator.value_or(""), s, *v).value_or(false)) return false;
  }
  return true;
}

}  // namespace EventRequirements
