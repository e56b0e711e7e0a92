// The envelopes in which the game server wraps its answers: a state, a state with the next event,
// the result of a chosen variant, and the item, quest and location lists.
#pragma once

#include "story/records/Aftermath.h"
#include "story/records/Event.h"
#include "story/records/Fields.h"
#include "story/records/State.h"
#include "story/records/StateParts.h"

struct StateData {
  std::optional<State> data;

  MORVANE_FIELDS(StateData, data)
};

struct MoveData {
  std::optional<State> state;
  std::optional<Event> event;

  MORVANE_FIELDS(MoveData, state, event)
};

struct MoveMessage {
  std::optional<MoveData> data;

  MORVANE_FIELDS(MoveMessage, data)
};

struct SelectVariantData {
  std::optional<State> state;
  std::optional<StoryAftermath> aftermath;
  List<Item> addedItems;
  List<Item> removedItems;
  List<Item> yearlyRewardItems;
  List<Quest> complitedQuests;
  bool shopUpdated = false;
  bool newCellmate = false;
  bool isSuccess = false;
  bool oldCellmateDead = false;
  List<Item> givenUpItems;  // held items given up to keep the belongings within their cap, oldest first

  MORVANE_FIELDS(SelectVariantData, state, aftermath, addedItems, removedItems, yearlyRewardItems, complitedQuests,
                 shopUpdated, newCellmate, isSuccess, oldCellmateDead, givenUpItems)
};

struct SelectVariantMessage {
  std::optional<SelectVariantData> data;

  MORVANE_FIELDS(SelectVariantMessage, data)
};

struct ItemsMessage {
  List<Item> data;

  MORVANE_FIELDS(ItemsMessage, data)
};

template <class T>
struct ListContent {
  List<T> content;

  MORVANE_FIELDS(ListContent, content)
};

// The quest and location lists.
template <class T>
struct ListAnswer {
  std::optional<ListContent<T>> data;

  MORVANE_FIELDS(ListAnswer, data)
};
