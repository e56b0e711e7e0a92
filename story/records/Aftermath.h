// The outcome of an answered variant: its texts, the changes it made and the tags it carries.
#pragma once

#include "story/records/Fields.h"
#include "story/records/StateParts.h"

struct StoryChange {
  OptionalText variableName;  // "money", "karma", "rank", "term", "location", "stats", "nickName", ...
  OptionalText variableValue;
  OptionalText _operator;  // "=", "+=" or "-="
  OptionalText value;      // decimal, except for "nickName"

  MORVANE_FIELDS(StoryChange, variableName, variableValue, _operator, value)
};

struct StoryAftermath {
  OptionalText nameCode;
  OptionalText descriptionCode;
  List<StoryChange> changes;
  List<RelTag> tags;

  MORVANE_FIELDS(StoryAftermath, nameCode, descriptionCode, changes, tags)
};
