// The small records a player state is made of: crime, perk, location, items, quests and their tags.
// Plain wire data shared with the game server; field names are the JSON keys.
#pragma once

#include <cstdint>

#include "story/records/Fields.h"

struct Crime {
  std::int32_t id = 0;
  OptionalText nameCode;
  OptionalText descriptionCode;
  OptionalText category;  // "lite", "middle", "hard", or "infinite" for the endless mode

  bool operator==(const Crime&) const = default;

  MORVANE_FIELDS(Crime, id, nameCode, descriptionCode, category)
};

struct Perk {
  std::int32_t id = 0;
  OptionalText nameCode;
  OptionalText descriptionCode;
  OptionalText type;

  bool operator==(const Perk&) const = default;

  MORVANE_FIELDS(Perk, id, nameCode, descriptionCode, type)
};

struct Location {
  std::int32_t id = 0;
  OptionalText nameCode;
  OptionalText type;  // "closed": the story moves on by itself after the results

  bool operator==(const Location&) const = default;

  MORVANE_FIELDS(Location, id, nameCode, type)
};

struct Item {
  OptionalText nameCode;
  OptionalText descriptionCode;
  std::int32_t id = 0;  // items with the same id are copies of one kind
  std::int64_t updatedAt = 0;
  OptionalText category;
  bool deliverable = false;
  std::int32_t priceInStore = 0;

  bool operator==(const Item&) const = default;

  MORVANE_FIELDS(Item, nameCode, descriptionCode, id, updatedAt, category, deliverable, priceInStore)
};

struct Tag {
  std::int32_t id = 0;
  OptionalText name;

  bool operator==(const Tag&) const = default;

  MORVANE_FIELDS(Tag, id, name)
};

// A relation from a quest or an outcome to a tag.
struct RelTag {
  std::int64_t relationshipId = 0;
  std::optional<Tag> endNode;
  OptionalText _operator;
  OptionalText value;

  bool operator==(const RelTag&) const = default;

  MORVANE_FIELDS(RelTag, relationshipId, endNode, _operator, value)
};

struct Quest {
  std::int32_t id = 0;
  OptionalText nameCode;
  OptionalText descriptionCode;
  OptionalText prizeType;  // "karma" or "money"
  List<RelTag> tags;
  std::int32_t counter = 0;
  std::int32_t targetValue = 0;
  std::int32_t prize = 0;
  bool isComplited = false;

  bool operator==(const Quest&) const = default;

  MORVANE_FIELDS(Quest, id, nameCode, descriptionCode, prizeType, tags, counter, targetValue, prize, isComplited)
};
