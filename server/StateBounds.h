// What a posted state may hold before the server plays or stores it: texts of bounded length without
// control characters, lists of bounded length, and figures within the game's range (money, karma,
// rank, skills and relations from balance.json; every other count within Balance::kFigureLimit).
// The first field out of bounds is named, as the record reader names a field it cannot read.
#pragma once

#include <optional>
#include <string>

#include "story/records/Records.h"

struct Balance;

namespace StateBounds {

// The longest nickname, and the longest of every other text (name and text codes, categories).
inline constexpr std::size_t kMaxNickNameBytes = 64;
inline constexpr std::size_t kMaxTextBytes = 256;

// Empty when the state keeps within bounds, else e.g. "State.money: 1000000000 is out of range
// 0..10000000" or "State.inventory: more than 500 entries".
std::optional<std::string> Check(const State& state, const Balance& balance);

}  // namespace StateBounds
