// A story event as the story server sends it: its text, its answer variants and the conditions
// that decide which variants are offered.
#pragma once

#include <cstdint>

#include "story/records/Fields.h"

// A condition on one character value; the numbers in its texts are parsed where it is evaluated.
struct EventCondition {
  OptionalText variableName;
  OptionalText variableValue;
  OptionalText _operator;  // "<", ">", "==" or "!="
  OptionalText value;

  MORVANE_FIELDS(EventCondition, variableName, variableValue, _operator, value)
};

struct StoryVariant {
  std::int32_t id = 0;
  OptionalText nameCode;
  OptionalText descriptionCode;
  OptionalText depStat;  // "none", "null" or null: no stat applies
  std::int32_t chance = 0;
  std::int32_t karmaBonus = 0;
  std::int32_t karmaCost = 0;
  std::int32_t variantCost = 0;
  List<EventCondition> conditions;  // null or empty: always offered
  bool isOptional = false;

  MORVANE_FIELDS(StoryVariant, id, nameCode, descriptionCode, depStat, chance, karmaBonus, karmaCost, variantCost,
                 conditions, isOptional)
};

struct Event {
  std::int32_t id = 0;
  OptionalText nameCode;
  OptionalText descriptionCode;
  OptionalText eventType;
  OptionalText eventDrama;  // "critical" marks a deadly event
  std::int32_t minRank = 0;
  std::int32_t maxRank = 0;
  std::int32_t chanceToHappen = 0;
  std::int32_t stepsBeforeRepeat = 0;
  bool isReady = false;
  List<StoryVariant> variants;

  MORVANE_FIELDS(Event, id, nameCode, descriptionCode, eventType, eventDrama, minRank, maxRank, chanceToHappen,
                 stepsBeforeRepeat, isReady, variants)
};
