// Which variants a client offers for a state, and whether an event's own conditions let it happen.
// The offer follows the client's variant window exactly, so that the simulation chooses among the
// same buttons a player sees; the event conditions are the server's and must all hold.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "story/records/Records.h"

namespace VariantOffer {

using FigureTable = std::map<std::string, int, std::less<>>;

// The client's figure table: "age", "cmrelations", "rank", "debt", a count per item category held,
// and "illegalThings".
FigureTable Figures(const State& state);

// The client's rule: any condition holding is enough, an "other_legal" condition decides alone.
bool Offered(const State& state, const List<EventCondition>& conditions);

// Every condition holds; names as in FORMAT.md ("money", "var:NAME", "months_left", ...).
bool AllHold(const State& state, const std::vector<EventCondition>& conditions);
// The same with the figure table already built (a move tests many events against one state).
bool AllHold(const State& state, const std::vector<EventCondition>& conditions, const FigureTable& figures);

bool IsIllegalCategory(std::string_view category);

}  // namespace VariantOffer
