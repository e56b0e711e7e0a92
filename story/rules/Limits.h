// How much a character may hold: the game server refuses a state past these (and the character ends),
// so the client stops short of them.
#pragma once

#include <cstddef>

namespace Rules {

// Items in the inventory; an endless game's yearly rewards alone stay far below it.
inline constexpr std::size_t MOST_ITEMS_HELD = 500;
// The shop sells nothing more once the belongings hold this many: what the story itself gives (an
// outcome's items, a yearly reward) keeps its room below the most a character may hold.
inline constexpr std::size_t MOST_ITEMS_BOUGHT_INTO = MOST_ITEMS_HELD / 2;

}  // namespace Rules
