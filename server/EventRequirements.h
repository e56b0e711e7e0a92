// Whether an event's own conditions (its `requires`) let it happen for a state: every one must
// hold. They see more of the state than variant conditions do: money, karma, skills, months, the
// story variables.
#pragma once

#include <vector>

#include "story/records/Records.h"
#include "story/rules/Figures.h"

namespace EventRequirements {

// Names as in FORMAT.md ("money", "var:NAME", "months_left", ...); a value that is no number never
// holds.
bool AllHold(const State& state, const std::vector<EventCondition>& conditions);
// The same with the figure table already built (a move tests many events against one state).
bool AllHold(const State& state, const std::vector<EventCondition>& conditions, const Rules::FigureTable& figures);

}  // namespace EventRequirements
