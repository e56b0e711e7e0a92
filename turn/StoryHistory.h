// The story so far, as the history window and the console tell it: each answered event of the sentence
// (its text, the answer, what came of it and what changed), oldest first, in the game's language.
#pragma once

#include <string>

#include "platform/ui/Text.h"  // before any record header: both name a `Text`
#include "save/SaveData.h"

class StoryHistory {
 public:
  // One answered event as a few lines of text.
  static std::string EntryText(const HistoryEntry& entry);
  // What changed, on one line ("+10 karma · -5 money"); empty when nothing the player counts did.
  static std::string ChangesLine(const List<StoryChange>& changes);
  // Every kept entry, a blank line between them; a line saying so when there is none.
  static std::string Text();
};
