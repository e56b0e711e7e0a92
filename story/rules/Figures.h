// The character's figures that variant conditions are tested against, and which item categories
// are illegal. Built from the state alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "story/records/Records.h"

namespace Rules {

using FigureTable = std::map<std::string, std::int32_t, std::less<>>;

// "weapon", "alcohol", "narco" and "other_illegal"; every other category, the empty one included,
// is legal.
bool IsIllegalCategory(std::string_view category);

// "age", "cmrelations", "rank", "debt", one entry per item category held with the number of such
// items, and "illegalThings", the number of illegal items held.
FigureTable Figures(const State& state);

}  // namespace Rules
