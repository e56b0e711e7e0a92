#include "save/SaveLinks.h"

#include "save/SaveManager.h"
#include "story/client/Requests.h"

void LinkSave() {
  // After a move the event is reported before the state is saved, so the save holds both.
  Requests::PlayerMoved().Add([](const Event& event, const State& state) {
    SaveManager::ReportEvent(event);
    SaveManager::SaveState(state, false);
  });
  Requests::VariantSelected().Add([](const State& state) { SaveManager::SaveState(state, false); });
  Requests::PlayerCreated().Add([](const State& state) { SaveManager::SaveState(state, false); });
  // A new sentence starts its karma and money accounts from the values it starts with.
  Requests::PlayerReseted().Add([](const State& state) {
    SaveManager::SaveState(state, false);
    SaveManager::ReportStartValues(state.karma, state.money);
  });
}
