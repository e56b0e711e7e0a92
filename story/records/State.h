// The player's whole game state, the unit the game server exchanges. The client posts it back
// with every story request, so every field survives a read and a write, read by the client or not.
#pragma once

#include <cstdint>

#include "story/records/Fields.h"
#include "story/records/StateParts.h"

struct State {
  OptionalText id;
  std::int64_t updatedAt = 0;
  std::int32_t money = 0;
  std::int32_t karma = 0;
  std::int32_t PerkCat = 0;
  std::int32_t strength = 0;
  std::int32_t vitality = 0;
  std::int32_t agility = 0;
  std::int32_t cmRelations = 0;  // 0 negative, 1 neutral, 2 positive
  std::int32_t debt = 0;         // 1 while a debt is owed
  std::int32_t informer = 0;
  std::int32_t rank = 0;
  std::int32_t term = 0;         // months
  std::int32_t termCounter = 0;  // months served; the score in the endless mode
  std::int32_t age = 0;
  std::int32_t step = 0;  // events played
  std::int32_t positiveEvents = 0;
  std::int32_t neutralEvents = 0;
  std::int32_t conflictEvents = 0;
  std::int32_t criticalEvents = 0;
  std::int32_t successCount = 0;
  std::int32_t failCount = 0;
  std::int32_t birthdayMod = 0;
  std::int32_t drama = 0;
  std::int32_t maxRank = 0;
  std::int32_t minRank = 0;
  std::int32_t isolatorCount = 0;
  std::int32_t totalSuccessCount = 0;
  std::int32_t totalFailCount = 0;
  std::int32_t lastWork = 0;
  std::int32_t lastPerquisition = 0;
  bool tutorial = false;
  OptionalText firstNameCode;
  OptionalText lastNameCode;
  OptionalText nickName;  // null or empty when none
  OptionalText language;
  OptionalText status;  // "alive" while serving; "dead", "free", or the text "null" in a fresh state
  std::optional<Crime> crime;
  std::int64_t currentEvent = 0;  // 0 or negative when no event waits for an answer
  std::optional<Location> location;
  std::optional<Perk> perk;
  TextMap<std::int32_t> variables;
  List<Item> inventory;
  List<Item> shop;
  List<Quest> quests;
  List<std::int64_t> lastQuests;
  List<std::int64_t> lastEvents;
  List<std::int64_t> nextEvents;  // events chained to follow at once
  OptionalText cmFirstNameCode;
  OptionalText cmLastNameCode;
  OptionalText cmNickName;
  std::int32_t cmRank = 0;
  std::int32_t cmTerm = 0;
  std::int32_t cmTermCounter = 0;
  std::int32_t cmAge = 0;
  std::optional<Crime> cmCrime;

  // Field by field: the state cache tells an unchanged state without writing it out.
  bool operator==(const State&) const = default;

  MORVANE_FIELDS(State, id, updatedAt, money, karma, PerkCat, strength, vitality, agility, cmRelations, debt, informer,
                 rank, term, termCounter, age, step, positiveEvents, neutralEvents, conflictEvents, criticalEvents,
                 successCount, failCount, birthdayMod, drama, maxRank, minRank, isolatorCount, totalSuccessCount,
                 totalFailCount, lastWork, lastPerquisition, tutorial, firstNameCode, lastNameCode, nickName, language,
                 status, crime, currentEvent, location, perk, variables, inventory, shop, quests, lastQuests,
                 lastEvents, nextEvents, cmFirstNameCode, cmLastNameCode, cmNickName, cmRank, cmTerm, cmTermCounter,
                 cmAge, cmCrime)
};
