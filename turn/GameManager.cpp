/*
 * Drives a turn as a chain of windows: variants, sometimes a luck window, consequences, results,
 * and then the next event, an explanation, the end page or the info panel. The links are the
 * windows' shown and closed notifications, which OnEnable subscribes to and OnDisable drops.
 * Server requests run in between, and their callbacks open the next window. DataManager carries
 * what the steps share: the selected variant, the aftermath, and the new state, which
 * OnConsequensesHide makes the current one before anything later reads it.
 */
#include "turn/GameManager.h"

#include <nlohmann/json.hpp>

#include "analytics/EventsTrackingManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "save/SaveManager.h"
#include "startup/BGSwitch.h"
#include "startup/LoadManager.h"
#include "startup/LocalizationManager.h"
#include "story/client/Requests.h"
#include "story/state/DataManager.h"
#include "turn/InfoController.h"
#include "turn/LetterController.h"
#include "turn/ResultWindowController.h"

namespace {

// A missing stat and the texts "none" and "null" all mean the same; OnVariantsHide picks the luck
// window by this.
bool HasNoStat(const OptionalText& depStat) { return !depStat || *depStat == "none" || *depStat == "null"; }

bool LocationClosed(const State& state) { return state.location && state.location->type == "closed"; }

// A location without a name code falls back to the default background, just as a missing location
// does.
std::string LocationKey(const State& state) {
  if (state.location && state.location->nameCode) return *state.location->nameCode;
  return GameManager::DEFAULT_BACKGROUND;
}

}  // namespace

void GameManager::Awake() {
  Ins() = this;
  LoadManager::firstTurn() = this;
  // The state holder marks the results' sub-windows through the scene's results window.
  DataManager::resultsWindow() = []() -> IResultsWindow* {
    // Looks the instance up at each call instead of capturing it, so it yields null when no game
    // manager is registered.
    GameManager* game = Ins();
    return game ? game->results.get() : nullptr;
  };
}

void GameManager::OnDestroy() {
  StopListening();
  // Clears the registrations only while they still point here; if another instance has taken over
  // in Awake, its entries must survive this one's destruction.
  if (Ins() == this) {
    Ins() = nullptr;
    DataManager::resultsWindow() = nullptr;
  }
  if (LoadManager::firstTurn() == this) LoadManager::firstTurn() = nullptr;
}

// The handlers capture a plain this, so they must not outlive the component; OnDisable and
// OnDestroy both remove them. Each window link is subscribed apart from the analytics, which only
// report a name.
void GameManager::OnEnable() {
  WindowController* panel = infoPanel.get();
  WindowController* resultsWindow = results.get();
  Listen(panel, false, [this] { OnInfoPanelShow(); });
  Listen(dialogWindow.get(), true, [this] { OnVariantsHide(); });
  Listen(conse.get(), true, [this] { OnConsequensesHide(); });
  Listen(IncrLuck.get(), true, [this] { OnIncrLuckClosed(); });
  Listen(IncrLuckWithStat.get(), true, [this] { OnIncrLuckClosed(); });
  Listen(resultsWindow, true, [this] { OnResultsHide(); });

  const auto track = [this](WindowController* window, bool closed, std::string name) {
    Listen(window, closed, [name] { EventsTrackingManager::SendEventSkipAmplitude(name); });
  };
  track(panel, false, "InfoPanel_Showed");
  track(dialogWindow.get(), false, "Variants_Showed");
  track(dialogWindow.get(), true, "Variants_Closed");
  track(conse.get(), false, "Consequenses_Showed");
  track(conse.get(), true, "Consequenses_Closed");
  track(resultsWindow, false, "Results_Showed");
  track(resultsWindow, true, "Results_Closed");
}

// The analytics listeners go too: enabled again, the component subscribes afresh and must not report
// every window twice.
void GameManager::OnDisable() { StopListening(); }

// Picks the notification through a member pointer and keeps it with the window and the listener
// id, since StopListening needs all three to remove the handler. A window that is not wired is
// skipped.
void GameManager::Listen(WindowController* window, bool closed, std::function<void()> handler) {
  if (!window) return;
  Notification<> WindowController::*notification =
      closed ? &WindowController::WindowClosed : &WindowController::WindowShowed;
  const ListenerId id = (window->*notification).Add(std::move(handler));
  listeners_.items.push_back({window, notification, id});
}

void GameManager::StopListening() {
  for (const WindowListener& listener : listeners_.items) {
    // A window that no longer exists needs no removal. Clearing the list afterwards makes a second
    // call, from OnDestroy after OnDisable, harmless.
    if (WindowController* window = listener.window.get()) (window->*listener.notification).Remove(listener.id);
  }
  listeners_.items.clear();
}

void GameManager::Start() {
  if (DataManager::state().status != "alive" && SaveManager::EndPending()) {
    // The game ended with the last answer, but the run closed before its end page: the page comes now.
    ShowEndPage();
  } else if (!LoadManager::Move()) {
    if (Animator* panel = PanelAnimator()) panel->Play(AnimatorState::ENABLE);
  }
  if (BGSwitch) BGSwitch->ChangeBackground(LocationKey(DataManager::state()), true);
}

void GameManager::NewEvent() {
  // One move at a time: the next event is already being drawn.
  if (Requests::InFlight("Move")) return;
  // The button and the panel are held back while the request runs; OnInfoPanelShow makes the
  // button pressable again.
  if (goForward) goForward->interactable = false;
  SetPanelDisabled(true);
  // The answer may come after this component is gone, so the callback holds a Ref and tests it
  // before use.
  Requests::Move([self = Ref<GameManager>(this)] {
    if (self) self->AfterMove();
  });
}

void GameManager::NewEvent(const std::string& id) {
  // An id that is empty or one character long sends nothing.
  if (id.size() <= 1 || Requests::InFlight("MoveTo")) return;
  if (goForward) goForward->interactable = false;
  SetPanelDisabled(true);
  Requests::MoveTo(id, [self = Ref<GameManager>(this)] {
    if (self) self->AfterMove();
  });
}

void GameManager::AfterMove() {
  if (dialogWindow) dialogWindow->Show();
  if (BGSwitch) BGSwitch->ChangeBackground(LocationKey(DataManager::state()), false);
}

void GameManager::LoadCurrentEvent() {
  if (goForward) goForward->interactable = false;
  const std::int32_t expected = DataManager::state().currentEvent;
  const Event& event = DataManager::currentEvent();
  // The loaded event must be the one the state names and must have at least one variant; failing
  // either leads to a new request for the expected id.
  if (event.id != expected || !event.variants || event.variants->empty()) {
    // A save that lost its event (an older version's, a damaged one) would open an empty window for
    // good: the event is asked for again instead.
    Log::Error("The event " + std::to_string(expected) + " of the saved game is missing; it is asked for again");
    if (Requests::InFlight("MoveTo")) return;
    SetPanelDisabled(true);
    Requests::MoveTo(std::to_string(expected), [self = Ref<GameManager>(this)] {
      if (self) self->AfterMove();
    });
    return;
  }
  if (dialogWindow) dialogWindow->Show();
}

void GameManager::JumpToNextEvent() {
  NewEvent();
  SetPanelDisabled(false);
}

void GameManager::OnVariantsHide() {
  const StoryVariant& selected = DataManager::selected();
  if (selected.id == 0) {
    // The event offered nothing to choose: the server is asked for another one, which it gives only
    // once no event waits for an answer.
    DataManager::state().currentEvent = -1;
    // The cleared event is handed to the cache before the next move is requested.
    DataManager::Cache().State(DataManager::state());
    NewEvent();
    return;
  }
  // A variant with a karma cost goes through a luck window first, so no answer is sent from here;
  // OnIncrLuckClosed takes up the chain.
  if (selected.karmaCost > 0) {
    const Ref<WindowController>& luck = HasNoStat(selected.depStat) ? IncrLuck : IncrLuckWithStat;
    if (luck) {
      luck->Show();
    } else {
      Log::Error("No luck boost window for variant " + std::to_string(selected.id));
    }
    return;
  }
  // The answer is on its way already: a second close of the variants sends nothing.
  if (Requests::InFlight("SelectVariant")) return;
  Requests::SelectVariant(
      [self = Ref<GameManager>(this)] {
        if (self && self->conse) self->conse->Show();
      },
      std::to_string(selected.id), false);
}

void GameManager::OnIncrLuckClosed() {
  // Closing the luck window leads on only if an aftermath exists; without one the chain stops
  // here.
  if (DataManager::aftermath() && conse) conse->Show();
}

void GameManager::OnConsequensesHide() {
  // Everything below, and OnResultsHide after it, must see the state after the answer, so the swap
  // comes first.
  DataManager::state() = DataManager::newState();
  const State& state = DataManager::state();
  const auto& aftermath = DataManager::aftermath();
  // A missing list and an empty one both count as nothing chained here, whereas storyLineEnded
  // below requires a list that is present and empty.
  const bool nothingChained = !state.nextEvents || state.nextEvents->empty();
  if (nothingChained && aftermath && aftermath->descriptionCode) {
    LetterController::AddLetterPiece(aftermath->nameCode.value_or(""), *aftermath->descriptionCode);
  }

  // The endless mode's first months and quiet answers with a chained event go on without results.
  const bool storyLineEnded = state.nextEvents && state.nextEvents->empty();
  if (DataManager::IsEndless() && state.termCounter == 0 && !LocationClosed(state) && storyLineEnded) {
    OnResultsHide();
    return;
  }
  const bool noChanges = !aftermath || !aftermath->changes || aftermath->changes->empty();
  const bool chained = state.nextEvents && !state.nextEvents->empty();
  const bool noQuests = !DataManager::completedQuests() || DataManager::completedQuests()->empty();
  // All three must hold to skip the results: a completed quest or a single change is enough to
  // show them, even with an event chained.
  if (noChanges && chained && noQuests) {
    OnResultsHide();
    return;
  }
  if (results) results->Show();
}

// Works as a ladder in which the first rung that applies ends the call: end page, one explanation,
// closed location, chained event, birthday, and last the info panel. Moving a rung changes which
// one wins when several apply.
void GameManager::OnResultsHide() {
  // Read where it is kept: nothing below changes it before the answer to the next move.
  const State& state = DataManager::state();
  DataManager::Figures(state.money, state.karma);

  if (state.status != "alive") {
    ShowEndPage();
    return;
  }

  if (infoPanel) {
    infoPanel->RefreshRank();
    infoPanel->RefreshTerm();
  }

  if (state.step == 1 && !DataManager::IsEndless()) {
    if (questFolder) questFolder->gameObject()->SetActive(true);
    SetPanelDisabled(false);
  }

  // The state is tested before ShowDescriptionOnce, so an explanation is not used up before it
  // applies. Ranks 200 to 299 skip the first one. At most one is shown per call; the others wait
  // for a later one.
  if ((state.rank < 200 || state.rank >= 300) && ShowDescriptionOnce(SHOWED_RANK_INFO, 0)) return;
  if (state.debt == 1 && ShowDescriptionOnce(SHOWED_DEBT_INFO, 1)) return;
  if (state.cmRelations != 1 && ShowDescriptionOnce(SHOWED_RELATIONS_INFO, 2)) return;

  if (LocationClosed(state)) {
    JumpToNextEvent();
    return;
  }
  if (state.nextEvents && !state.nextEvents->empty()) {
    JumpToNextEvent();
    return;
  }

  if (state.term - state.termCounter > 3 || DataManager::IsEndless()) {
    const int months = state.termCounter + state.birthdayMod;
    // True when months is a multiple of 12 other than 0. With termCounter 10 and birthdayMod 2,
    // months is 12 and 13 % 12 = 1, so the alert comes. The flag keeps the same month from raising
    // it again on the next pass.
    if (months != 0 && (months + 1) % 12 == 1 && !showedBirthdayInfo) {
      ShowDescription(BIRTHDAY_ALERT);
      showedBirthdayInfo = true;
      return;
    }
  }

  // Reached when no alert was due or it has already been shown, so the flag is ready for the next
  // birthday.
  showedBirthdayInfo = false;
  SetPanelDisabled(false);
  if (Animator* panel = PanelAnimator()) panel->SetTrigger(AnimatorState::ENABLE);
}

// The mode alone decides the page; an ended game reaches this from Start or from OnResultsHide.
void GameManager::ShowEndPage() {
  const Ref<WindowController>& page = DataManager::IsEndless() ? finalEndlessPage : finalPage;
  if (page) page->Show();
}

void GameManager::OnInfoPanelShow() {
  if (!goForward) return;
  goForward->gameObject()->SetActive(true);
  goForward->interactable = true;
  if (auto* animator = goForward->GetComponent<Animator>()) animator->Play(AnimatorState::ENABLE);
}

// Returns true only if the explanation was opened, which tells OnResultsHide to stop there. False
// means it was shown before or cannot be found, and the turn goes on.
bool GameManager::ShowDescriptionOnce(const char* preference, size_t index) {
  IPrefs& prefs = Services::Prefs();
  if (prefs.GetInt(preference, 0) != 0) return false;
  // A missing or damaged list of explanations skips the explanation rather than stopping the turn.
  const std::optional<std::string> list = Services::Resources().LoadText(GAME_DESCRIPTIONS);
  std::string key;
  if (list) {
    const nlohmann::json keys = nlohmann::json::parse(*list, nullptr, false);
    if (keys.is_array() && index < keys.size() && keys[index].is_string()) key = keys[index].get<std::string>();
  }
  if (key.empty()) {
    Log::Error(std::string("No explanation ") + std::to_string(index) + " in " + GAME_DESCRIPTIONS);
    return false;
  }
  // Marked as shown only once a key has been found, so an unreadable list does not use up the
  // explanation.
  prefs.SetInt(preference, 1);
  ShowDescription(key);
  return true;
}

void GameManager::ShowDescription(const std::string& key) {
  if (descriptionText) descriptionText->text = LocalizationManager::Localize(key);
  if (description) description->SetActive(true);
}

Animator* GameManager::PanelAnimator() const { return infoPanel ? infoPanel->GetComponent<Animator>() : nullptr; }

void GameManager::SetPanelDisabled(bool disabled) {
  // Sets a lasting animator flag, unlike the triggers and played states used elsewhere, so each
  // true needs a later false to release the panel.
  if (Animator* panel = PanelAnimator()) panel->SetBool(AnimatorState::DISABLE, disabled);
}

void GameManager::RemapReferences(const ObjectRemap& remap) {
  remap.Map(goForward);
  remap.Map(questFolder);
  remap.Map(description);
  remap.Map(descriptionText);
  remap.Map(BGSwitch);
  remap.Map(finalPage);
  remap.Map(finalEndlessPage);
  remap.Map(infoPanel);
  remap.Map(dialogWindow);
  remap.Map(IncrLuck);
  remap.Map(IncrLuckWithStat);
  remap.Map(conse);
  remap.Map(results);
}
