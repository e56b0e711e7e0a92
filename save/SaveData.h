// The saved game as one record: the state, the event being played, the letter pieces, the years served,
// the start values, the endless record and the story so far. Its JSON (keys in this order, nulls
// written, no indentation) is both the preferences backup and, compressed, the cloud save, so the field
// order is a stored format: new members go at the end, and a save without them still reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "story/records/Records.h"

// One piece of the player's letter; the letters keep a list of them.
struct LetterData {
  OptionalText descriptionCode;

  MORVANE_FIELDS(LetterData, descriptionCode)
};

// One answered event of the sentence, as the history shows it: texts by their localization keys, so
// the history reads in the language of the day, and the changes the answer brought.
struct HistoryEntry {
  std::int32_t step = 0;  // the event's number in the sentence
  OptionalText eventCode;
  OptionalText variantCode;
  OptionalText outcomeCode;  // what came of it
  OptionalText summaryCode;  // the line under what changed
  List<StoryChange> changes;

  MORVANE_FIELDS(HistoryEntry, step, eventCode, variantCode, outcomeCode, summaryCode, changes)
};

struct SaveData {
  // How many answered events the history keeps: the latest ones.
  static constexpr std::size_t HISTORY_LIMIT = 200;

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
  List<HistoryEntry> history;  // oldest first; absent from saves made before it was kept
  // The last answer ended the game and its end page has not reported the end yet: a start finds it owed
  // and opens on the page. Absent (false) from saves made before it was kept.
  bool endPending = false;

  MORVANE_FIELDS(SaveData, state, currEvent, years, letterData, startMoney, startKarma, endlessRecord, finishedGame,
                 timestamp, id, history, endPending)
};
