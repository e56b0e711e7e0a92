// The saved game as one record: the state, the event being played, the letter pieces, the years served,
// the start values and the endless record. Its JSON (keys in this order, nulls written, no indentation)
// is both the preferences backup and, compressed, the cloud save, so the field order is a stored format.
#pragma once

#include <cstdint>
#include <optional>

#include "story/records/Records.h"

// One piece of the player's letter; the letters keep a list of them.
struct LetterData {
  OptionalText descriptionCode;

  MORVANE_FIELDS(LetterData, descriptionCode)
};

struct SaveData {
  std::optional<State> state;
  std::optional<Event> currEvent;
  std::int32_t years = 0;
  List<LetterData> letterData;
  std::int32_t startMoney = 0;
  std::int32_t startKarma = 0;
  std::int32_t endlessRecord = 0;
  bool finishedGame = false;
  std::int64_t timestamp = 0;  // UTC ticks of 100 ns since 0001-01-01
  std::int32_t id = 0;         // 0 until the first save; positive when begun on the cloud, negative locally

  MORVANE_FIELDS(SaveData, state, currEvent, years, letterData, startMoney, startKarma, endlessRecord, finishedGame,
                 timestamp, id)
};
