/*
 * Builds the text from the saved entries: Text walks the history, EntryText stacks the lines of
 * one entry, and ChangesLine joins its changes. Pieces that come out empty are dropped at each
 * level, so they leave no blank lines or stray separators.
 */
#include "turn/StoryHistory.h"

#include "platform/ui/Reading.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationReading.h"
#include "story/rules/Numbers.h"
#include "turn/VariableTranslator.h"

namespace {

// A missing or empty code gives an empty text, which `line` in EntryText then leaves out.
std::string Localized(const OptionalText& code) {
  return code && !code->empty() ? LocalizationManager::Localize(*code) : std::string();
}

// Only the sign is taken from the operator: "+=" with "10" reads "+10", while an operator with
// neither sign leaves the bare value.
std::string Signed(const StoryChange& change) {
  const std::string op = change._operator.value_or("");
  const std::string value = change.value.value_or("");
  if (op.find('+') != std::string::npos) return "+" + value;
  if (op.find('-') != std::string::npos) return "-" + value;
  return value;
}

std::string Filled(std::string_view key, const std::string& value) {
  return Reading::Fill(LocalizationReading::Format(key), value);
}

}  // namespace

std::string StoryHistory::ChangesLine(const List<StoryChange>& changes) {
  if (!changes) return {};
  std::string line;
  const auto add = [&line](const std::string& piece) {
    if (piece.empty()) return;
    if (!line.empty()) line += " · ";
    line += piece;
  };
  // Changes keep their stored order, and a variable not named below adds nothing.
  for (const StoryChange& change : *changes) {
    const std::string name = change.variableName.value_or("");
    if (name == "money") {
      add(Filled("read_money_change", Signed(change)));
    } else if (name == "karma") {
      add(Filled("read_karma_change", Signed(change)));
    } else if (name == "rank") {
      add(Filled("read_rank_change", Signed(change)));
    } else if (name == "term") {
      // The months must be a number to be put into words; a value that doesn't read as one is
      // skipped. With "-=" and "14" the shorter-term text is filled with one year and two months.
      const auto months = Rules::ReadInt(change.value);
      if (!months) continue;
      const bool shorter = change._operator == "-=";
      add(Filled(shorter ? "read_term_shorter" : "read_term_longer", VariableTranslator::Term2String(*months)));
    } else if (name == "debt" || name == "informer") {
      // These are flags: a debt of 0 uses the key "no_debt", any other number "debt".
      const auto value = Rules::ReadInt(change.value);
      if (value) add(LocalizationManager::Localize(*value != 0 ? name : "no_" + name));
    }
  }
  return line;
}

std::string StoryHistory::EntryText(const HistoryEntry& entry) {
  std::string text = LocalizationManager::Localize("history_event", {static_cast<std::int64_t>(entry.step)});
  const auto line = [&text](const std::string& piece) {
    if (piece.empty()) return;
    text += '\n';
    text += piece;
  };
  line(Localized(entry.eventCode));
  if (entry.variantCode) line(LocalizationManager::Localize("history_chosen", {Localized(entry.variantCode)}));
  line(Localized(entry.outcomeCode));
  line(Localized(entry.summaryCode));
  line(ChangesLine(entry.changes));
  return text;
}

std::string StoryHistory::Text() {
  const std::vector<HistoryEntry>& history = SaveManager::History();
  if (history.empty()) return LocalizationManager::Localize("history_empty");
  std::string text;
  for (const HistoryEntry& entry : history) {
    if (!text.empty()) text += "\n\n";
    text += EntryText(entry);
  }
  return text;
}
