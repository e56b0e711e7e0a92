#include "save/SaveLinks.h"

#include "save/SaveManager.h"
#include "story/client/Requests.h"
#include "story/state/DataManager.h"

void LinkSave() {
  // After a move the event is reported before the state is saved, so the save holds both.
  Requests::PlayerMoved().Add([](const Event& event, const State& state) {
    SaveManager::ReportEvent(event);
    SaveManager::SaveState(state, false);
  });
  // The answer joins the story so far before the state is saved, so the save holds both.
  Requests::VariantSelected().Add([](const State& state) {
    const std::optional<StoryAftermath>& aftermath = DataManager::aftermath();
    SaveManager::ReportAnswer({state.step, DataManager::currentEvent().descriptionCode,
                               DataManager::selected().nameCode, aftermath ? aftermath->nameCode : std::nullopt,
                               aftermath ? aftermath->descriptionCode : std::nullopt,
                               aftermath ? aftermath->changes : std::nullopt});
    if (state.status != "alive") SaveManager::ReportEnded();
    SaveManager::SaveState(state, false);
  });
  Requests::PlayerCreated().Add([](const State& state) {
    SaveManager::ClearHistory();
    SaveManager::SaveState(state, false);
  });
  // A new sentence starts its karma and money accounts from the values it starts with.
  Requests::PlayerReseted().Add([](const State& state) {
    SaveManager::ClearHistory();
    SaveManager::SaveState(state, false);
    SaveManager::ReportStartValues(state.karma, state.money);
  });
}
