/*
 * Shows what a turn changed: first a page of rows, then a chain of sub-windows, one at a time.
 * Show resets the last showing, lets DataManager report the changes and fills the rows;
 * ShowResults reveals them one by one. Sub-windows are only flagged in subWindowsToActivate, by
 * Show, FillRows and the event handlers. CheckAndShowSubWindows starts NextSubWindow, which opens
 * the first flagged one and clears its flag, or closes everything when none is left. When no row
 * has anything to say, or the player is no longer alive, Show goes straight to the sub-windows.
 */
#include "turn/ResultWindowController.h"

#include "ostrel/FunctionsInvoker.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/ui/Reading.h"
#include "presentation/CalendarParts.h"
#include "save/SaveManager.h"
#include "startup/ItemsManager.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationReading.h"
#include "startup/LocalizationText.h"
#include "story/rules/Numbers.h"
#include "turn/VariableTranslator.h"

namespace {

constexpr float kRowReveal = 1.0f;       // seconds between two rows
constexpr float kSubWindowSwap = 0.5f;   // the closing sub-window's time before the next opens
constexpr float kButtonDelay = 0.5f;     // the continue control comes back after this
constexpr float kNextQuestDelay = 0.4f;  // after a prize, the next completed quest is looked for

std::string Localize(const OptionalText& key) { return LocalizationManager::Localize(key.value_or("")); }

std::string Upper(const std::string& text) { return LocalizationText::UpperCase(text, Services::App().CultureName()); }
std::string Lower(const std::string& text) { return LocalizationText::LowerCase(text, Services::App().CultureName()); }

// "+" when the operator holds a plus, "-" otherwise, then the value as the server wrote it.
std::string SignAndValue(const StoryChange& change) {
  const bool plus = change._operator && change._operator->find('+') != std::string::npos;
  return (plus ? "+" : "-") + change.value.value_or("");
}

void Play(GameObject* object, std::string_view state) {
  if (!object) return;
  if (auto* animator = object->GetComponent<Animator>()) animator->Play(state);
}

void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// The picture of an item, small for a row or large for a card.
std::shared_ptr<Sprite> ItemPicture(const OptionalText& nameCode, bool large) {
  const std::string code = nameCode.value_or("");
  return large ? ItemsManager::LoadLarge(code) : ItemsManager::LoadSmall(code);
}

}  // namespace

void ResultWindowController::Awake() {
  // Both handlers capture this window, so OnDestroy resets the subscriptions; otherwise an event
  // could call into a destroyed object.
  rankChanged_ = Subscription(DataManager::RankChanged(),
                              [this](std::int32_t rank, std::int32_t delta) { OnRankChanged(rank, delta); });
  questDone_ = Subscription(DataManager::QuestDone(), [this](const Quest& quest) { OnQuestDone(quest); });
}

void ResultWindowController::OnDestroy() {
  rankChanged_.Reset();
  questDone_.Reset();
}

// Null for an index outside the list or an empty slot, so each caller tests the result and a row
// that isn't wired is skipped.
ResultItem* ResultWindowController::RowAt(int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
  return items[static_cast<size_t>(index)].get();
}

void ResultWindowController::Show() {
  gameObject()->SetActive(true);
  // A showing starts afresh: nothing of an unfinished one may run on into it.
  StopAllCoroutines();

  // The flags must exist before the state holder marks sub-windows.
  subWindowsToActivate.assign(subWindows.size(), false);
  for (const auto& window : subWindows) SetActive(window, false);
  SetActive(continueClick, false);
  // The copies made for extra items are not in items, so the loop below wouldn't reach them; they
  // have to go before FillRows makes new ones.
  DestroyExtraItems();
  // Rows of the previous showing must not stand in this one.
  for (const auto& row : items) {
    if (row && row->gameObject()->activeSelf()) row->Disactivate();
  }

  // Comes after the resets above, which would otherwise wipe out the flags raised during this
  // call.
  DataManager::ShowChanges();

  const State& state = DataManager::state();
  // An absent event list does not count as empty here, while the test of the same name in FillRows
  // treats it as having no events.
  const bool noNextEvents = state.nextEvents && state.nextEvents->empty();
  if (DataManager::IsEndless()) {
    const bool closed = state.location && state.location->type == "closed";
    // Each full year served flags the window: month 24 does, month 25 does not. Month 0 has to be
    // excluded by hand, since 0 % 12 is 0 as well.
    if (state.termCounter != 0 && state.termCounter % 12 == 0 && !closed && noNextEvents) Activate(NEW_YEAR_WINDOW);
    // Only a lead of exactly one month counts: with a record of 10, month 11 flags the window and
    // month 12 does not. A record of 0 leaves nothing to beat.
    if (state.termCounter - SaveManager::Record() == 1 && SaveManager::Record() > 0) Activate(RECORD_WINDOW);
  }

  if (state.status == "alive") {
    FillRows();
    // The rows are scanned before the description is written, because SetUp would switch that row
    // on and a description alone must not keep the page open.
    skipPage = true;
    for (const auto& row : items) {
      if (row && row->gameObject()->activeSelf()) skipPage = false;
    }
    if (!skipPage) {
      if (ResultItem* row = RowAt(DESCRIPTION_ROW)) {
        row->SetUp(Localize(DataManager::aftermath() ? DataManager::aftermath()->descriptionCode : OptionalText{}));
      }
      // The page now stays up, and the flagged sub-windows wait until CheckAndShowSubWindows is
      // called.
      WindowController::Show();
      return;
    }
  } else {
    skipPage = true;
  }

  HideResults();
  nextSubWindow_ = StartCoroutine(NextSubWindow());
}

void ResultWindowController::FillRows() {
  const State& state = DataManager::state();
  // Both are gathered in the loop and used after it: the term row depends on whether a location
  // window was flagged and on the term change, and either change may stand anywhere in the list.
  bool locationWindow = false;
  const StoryChange* termChange = nullptr;

  if (DataManager::aftermath() && DataManager::aftermath()->changes) {
    for (const StoryChange& change : *DataManager::aftermath()->changes) {
      const std::string name = change.variableName.value_or("");
      if (name == "money") {
        if (ResultItem* row = RowAt(MONEY_ROW)) row->SetUp(SignAndValue(change));
      } else if (name == "karma") {
        if (ResultItem* row = RowAt(KARMA_ROW)) row->SetUp(SignAndValue(change));
      } else if (name == "debt" || name == "informer") {
        // The number only selects the phrase: a debt of 1 shows "debt" and a debt of 0 shows
        // "no_debt". A value that can't be read leaves the row untouched.
        const auto value = Rules::ReadInt(change.value);
        if (!value) {
          Log::Warning("Results: the " + name + " change has no number: " + change.value.value_or("null"));
          continue;
        }
        const std::string key = *value != 0 ? name : "no_" + name;
        if (ResultItem* row = RowAt(name == "debt" ? DEBT_ROW : INFORMER_ROW))
          row->SetUp(LocalizationManager::Localize(key));
      } else if (name == "rank") {
        std::string text;
        // With "=" the change holds the new rank, not a step, so the step is taken from the states
        // before and after: 3 to 5 shows "+2", 5 to 3 shows "-2". It is widened before the sign is
        // turned, since the smallest 32-bit number has no positive counterpart.
        if (change._operator == "=") {
          const std::int32_t difference = DataManager::newState().rank - DataManager::oldState().rank;
          text = (difference > 0 ? "+" : "-") + std::to_string(difference < 0 ? -static_cast<std::int64_t>(difference)
                                                                              : static_cast<std::int64_t>(difference));
        } else {
          text = SignAndValue(change);
        }
        if (ResultItem* row = RowAt(RANK_ROW)) row->SetUp(text);
      } else if (name == "cmRelations") {
        // The relation is read from the new state rather than from the change, and the same code
        // picks the icon. A code outside cmIcons leaves the icon null, so the row keeps its
        // present picture.
        const std::int32_t code = DataManager::newState().cmRelations;
        std::shared_ptr<Sprite> icon;
        if (code >= 0 && code < static_cast<std::int32_t>(cmIcons.size())) icon = cmIcons[static_cast<size_t>(code)];
        if (ResultItem* row = RowAt(RELATIONS_ROW)) row->SetUp(VariableTranslator::CMRelations2String(code), icon);
      } else if (name == "location") {
        // These two values open no location window, and so they don't hold back the term row
        // either.
        if (change.value != "-1" && change.value != "152") {
          Activate(LOCATION_WINDOW);
          locationWindow = true;
        }
      } else if (name == "stats") {
        // For a raised skill, variableValue gives the skill's text key and value selects the icon:
        // "1" takes halfSkill, anything else wholeSkill. Other operators use a separate row
        // without setting an icon.
        if (change._operator == "+=") {
          if (ResultItem* row = RowAt(SKILL_UP_ROW)) {
            row->SetUp(Localize(change.variableValue), change.value == "1" ? halfSkill : wholeSkill);
          }
        } else if (ResultItem* row = RowAt(SKILL_ROW)) {
          row->SetUp(Localize(change.variableValue));
        }
      } else if (name == "term" && !termChange) {
        // The first term change with a readable number is kept and later ones are ignored.
        // Checking the number here is what allows it to be dereferenced without a test when the
        // row is filled.
        if (Rules::ReadInt(change.value)) {
          termChange = &change;
        } else {
          Log::Warning("Results: the term change has no number: " + change.value.value_or("null"));
        }
      }
    }
  }

  const bool noNextEvents = !state.nextEvents || state.nextEvents->empty();
  if (!locationWindow && noNextEvents) {
    if (ResultItem* row = RowAt(TERM_ROW)) {
      const bool endless = DataManager::IsEndless();
      // An endless game counts up the months served, any other counts down: a term of 36 with 10
      // served gives 26.
      const std::int32_t months = endless ? state.termCounter : state.term - state.termCounter;
      // Where the row is read rather than seen, its words say which way the months count.
      if (auto* words = row->value ? row->value->GetComponent<LocalizationReading>() : nullptr) {
        words->key = endless ? "read_term_served" : "read_term_left";
        words->Translate();
      }
      if (termChange) {
        // The main text shows the resulting total, while the extra picture and text show the
        // change itself. "-=" is drawn as a shorter term, every other operator as a longer one.
        const bool shorter = termChange->_operator == "-=";
        row->SetUp(VariableTranslator::Term2String(months), nullptr, shorter ? minusTerm : extraTerm,
                   VariableTranslator::Term2String(*Rules::ReadInt(termChange->value)));
        if (row->extraText) {
          row->extraText->color = shorter ? minusTermColor : extraTermColor;
          Reading::Ensure(row->extraText->gameObject())->format =
              LocalizationReading::Format(shorter ? "read_term_shorter" : "read_term_longer");
        }
      } else {
        row->SetUp(VariableTranslator::Term2String(months));
      }
    }
  }

  // One row per item: the first fills the fixed row, the others copies of it. An item given up for
  // room says so.
  std::vector<std::pair<Item, bool>> removed;
  // The flag beside each item tells whether it was given up. Removed items go first, so one of
  // them takes the fixed row if there are any.
  for (const Item& item : DataManager::removed()) removed.emplace_back(item, false);
  for (const Item& item : DataManager::givenUp()) removed.emplace_back(item, true);
  std::vector<std::pair<Item, bool>> added;
  for (const Item& item : DataManager::added()) added.emplace_back(item, false);
  const auto fillItems = [this](const std::vector<std::pair<Item, bool>>& list, int rowIndex, bool added) {
    ResultItem* row = RowAt(rowIndex);
    if (!row) return;
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& [item, givenUp] = list[i];
      ResultItem* target = row;
      if (i > 0) {
        // The fixed row is already filled by now, so a copy starts out with the first item's
        // content until SetUp writes its own.
        GameObject* copy = GameObject::Instantiate(*row->gameObject(), mainResults.get());
        GameObject* parent = copy->parent();
        // Added copies all go to index 3, so each new one pushes the earlier ones down. Removed
        // copies go near the end, and the count already includes the copy: with 10 children it
        // gets index 7, leaving two behind it, and the next copy, at 8 of 11, follows the first.
        if (parent) copy->SetSiblingIndex(added ? 3 : static_cast<int>(parent->childCount()) - 3);
        target = copy->GetComponent<ResultItem>();
        // Remembered so that DestroyExtraItems can clear the copies away.
        extraItems.emplace_back(target);
      }
      const std::string name = Localize(item.nameCode);
      target->SetUp(givenUp ? LocalizationManager::Localize("item_given_up", {name}) : name,
                    ItemPicture(item.nameCode, false));
    }
  };
  fillItems(added, ADDED_ROW, true);
  fillItems(removed, REMOVED_ROW, false);
}

Routine ResultWindowController::ShowResults() {
  // The rows are gathered before the first wait, so the reveal keeps to the list as it stood at
  // the start. Each is tested again when its turn comes, as it may be gone by then.
  std::vector<Ref<GameObject>> rows;
  if (mainResults) {
    for (size_t i = 0; i < mainResults->childCount(); ++i) {
      GameObject* child = mainResults->GetChild(i);
      if (child->activeSelf()) rows.emplace_back(child);
    }
  }
  for (const auto& row : rows) {
    if (!row) continue;
    if (auto* item = row->GetComponent<ResultItem>()) {
      item->Show();
    } else {
      Play(row.get(), AnimatorState::ENABLE);
      if (row->childCount() > 0) row->GetChild(0)->SetActive(true);
    }
    // The wait follows the last row too: four rows bring the continue control after four seconds.
    co_await WaitForSeconds(kRowReveal);
  }
  if (!skipPage) SetActive(continueClick, true);
}

void ResultWindowController::CheckAndShowSubWindows() {
  // A second tap before the next sub-window is up would skip one.
  if (nextSubWindow_.IsRunning() && nextSubWindow_.State()->owner == this) return;
  SetActive(continueClick, false);
  nextSubWindow_ = StartCoroutine(NextSubWindow());
}

// Plays the exit animation only; the fixed rows stay active until the next Show switches them off.
void ResultWindowController::HideResults() {
  for (const auto& row : items) {
    if (row && row->gameObject()->activeSelf()) row->Hide();
  }
}

Routine ResultWindowController::NextSubWindow() {
  // The page of rows goes as the sub-windows start, whether it was read or skipped; Hide brings it
  // back for the next turn.
  SetActive(result, false);
  for (const auto& window : subWindows) {
    if (window && window->activeSelf()) Play(window.get(), AnimatorState::DISABLE);
  }
  co_await WaitForSeconds(kSubWindowSwap);

  // The lowest flagged index wins, so the order of subWindows is the order of showing. With 1 and
  // 4 flagged, the first pass opens 1, the second opens 4 and the third finds nothing and closes
  // the page.
  int next = -1;
  for (size_t i = 0; i < subWindowsToActivate.size(); ++i) {
    if (subWindowsToActivate[i]) {
      next = static_cast<int>(i);
      break;
    }
  }
  if (next < 0) {
    HideAll();
    co_return;
  }

  // Without clearing the flag, the next pass would open the same window again. The index also fits
  // subWindows, because Show sized the flags from that list.
  subWindowsToActivate[static_cast<size_t>(next)] = false;
  const Ref<GameObject>& window = subWindows[static_cast<size_t>(next)];
  SetActive(window, true);
  Play(window.get(), AnimatorState::ENABLE);
  FillSubWindow(next);

  if (next == QUEST_WINDOW || next == NEW_YEAR_WINDOW) {
    // The sub-window's own control goes on from here.
    SetActive(continueClick, false);
  } else {
    HideAndShowButton();
  }
}

// Cards may be fewer than sub-windows, so the index is checked here. A null icon keeps the picture
// the card already has.
void ResultWindowController::SetCard(int index, std::shared_ptr<Sprite> icon, const std::string& name) {
  if (index < 0 || index >= static_cast<int>(subWindowCards.size())) return;
  const Card& card = subWindowCards[static_cast<size_t>(index)];
  if (icon && card.Icon) card.Icon->sprite = std::move(icon);
  if (card.Name) card.Name->text = name;
}

// Runs when the window opens, not when it is flagged, so the texts show the state at that moment.
void ResultWindowController::FillSubWindow(int index) {
  const State& state = DataManager::state();
  switch (index) {
    case RANK_WINDOW:
      SetCard(index, nullptr, VariableTranslator::Rank2String(state.rank));
      break;
    case NICKNAME_WINDOW:
      SetCard(index, nullptr,
              LocalizationManager::Localize("assigned_nickname") + "\n" + Upper(Localize(state.nickName)));
      break;
    case LOCATION_WINDOW:
      SetCard(index, nullptr, Upper(Localize(state.location ? state.location->nameCode : OptionalText{})));
      break;
    case END_WINDOW:
      SetCard(index, nullptr, Localize(state.status));
      break;
    case CELLMATE_WINDOW:
      // The name comes from the old state because this card is about the cellmate who has gone;
      // the current state may already hold another.
      SetCard(index, nullptr,
              Localize(DataManager::oldState().cmLastNameCode) + " " +
                  Lower(LocalizationManager::Localize(DataManager::oldCellmateDead() ? "dead" : "free")));
      break;
    case NEW_YEAR_WINDOW: {
      const GameObject* window = subWindows[static_cast<size_t>(index)].get();
      if (auto* calendar = window ? window->GetComponentInChildren<CalendarParts>(true) : nullptr) {
        // Whole years served give the old number and one more the new: month 24 shows 2 and 3.
        if (calendar->newYear) calendar->newYear->text = std::to_string(state.termCounter / 12 + 1);
        if (calendar->oldYear) calendar->oldYear->text = std::to_string(state.termCounter / 12);
      }
      if (!DataManager::yearlyRewardItems().empty()) {
        // The card has room for one reward, so only the first of the list is shown.
        const Item& reward = DataManager::yearlyRewardItems().front();
        SetCard(index, ItemPicture(reward.nameCode, true), Localize(reward.nameCode));
      } else {
        Log::Error("no Items");
      }
      break;
    }
    case RECORD_WINDOW:
      // The record card comes with the month that beats the old record: the new one is the time served.
      SetCard(index, nullptr,
              LocalizationManager::Localize("endless_record", {VariableTranslator::Term2String(state.termCounter)}));
      break;
    default:
      break;  // the shop shows nothing of its own; the quest was filled when flagged
  }
}

void ResultWindowController::HideAndShowButton() {
  SetActive(continueClick, false);
  StartCoroutine(ShowButton());
}

Routine ResultWindowController::ShowButton() {
  co_await WaitForSeconds(kButtonDelay);
  SetActive(continueClick, true);
}

void ResultWindowController::GetPrize() {
  if (finishedQuest && finishedQuest->prizeType == "money") {
    // The amount of the prize isn't added here: the call hands over the total that the state
    // already holds.
    DataManager::Money(DataManager::state().money);
  } else {
    DataManager::Karma(DataManager::state().karma);
  }
  // The delay is shorter than kButtonDelay, so the check for another completed quest runs before
  // the continue control is due back, and a quest found then can still be flagged.
  Ostrel::FunctionsInvoker::AddActionWithDelay([] { DataManager::CheckQuests(); }, kNextQuestDelay, false);
  StartCoroutine(ShowButton());
}

void ResultWindowController::DestroyExtraItems() {
  for (const auto& row : extraItems) {
    if (!row) continue;
    // Off at once: the object itself goes at the end of the frame.
    row->gameObject()->SetActive(false);
    Object::Destroy(row->gameObject());
  }
  extraItems.clear();
}

void ResultWindowController::HideAll() {
  DestroyExtraItems();
  for (const auto& window : subWindows) SetActive(window, false);
  // The page is animated out but stays active; switching it off is left to Hide.
  Play(gameObject(), AnimatorState::DISABLE);
  Play(continueClick.get(), AnimatorState::DISABLE);
}

void ResultWindowController::Hide() {
  gameObject()->SetActive(false);
  SetActive(result, true);
  WindowController::Hide();
}

void ResultWindowController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(result);
  remap.Map(continueClick);
  for (auto& window : subWindows) remap.Map(window);
  for (auto& card : subWindowCards) {
    remap.Map(card.Icon);
    remap.Map(card.Name);
  }
  remap.Map(mainResults);
  remap.Map(prizeText);
  for (auto& row : items) remap.Map(row);
  for (auto& row : extraItems) remap.Map(row);
}

void ResultWindowController::Activate(int index) {
  // An index with no flag is ignored, as when fewer sub-windows are wired than the constants name.
  if (index < 0 || index >= static_cast<int>(subWindowsToActivate.size())) return;
  subWindowsToActivate[static_cast<size_t>(index)] = true;
}

void ResultWindowController::OnRankChanged(std::int32_t rank, std::int32_t delta) {
  // rank - delta is the rank before the change. Titles are compared, not numbers, so a step from
  // one rank to another with the same title opens no window.
  if (VariableTranslator::Rank2String(rank) != VariableTranslator::Rank2String(rank - delta)) Activate(RANK_WINDOW);
}

void ResultWindowController::OnQuestDone(const Quest& quest) {
  // The card is filled right away because FillSubWindow has no case for quests. There is one card,
  // one prize text and one finishedQuest, so they hold the quest reported last.
  SetCard(QUEST_WINDOW, quest.prizeType == "karma" ? karmaIcon : moneyIcon, Localize(quest.nameCode));
  if (prizeText) {
    prizeText->text = std::to_string(quest.prize);
    Reading::Ensure(prizeText->gameObject())->format =
        LocalizationReading::Format(quest.prizeType == "karma" ? "read_karma_change" : "read_money_change");
  }
  // GetPrize reads the prize type from here once the player takes the prize.
  finishedQuest = quest;
  Activate(QUEST_WINDOW);
}

void ResultWindowController::OnLocationChanged(std::int32_t locationId) {
  // Ids of 0 and below flag nothing.
  if (locationId > 0) Activate(LOCATION_WINDOW);
}
