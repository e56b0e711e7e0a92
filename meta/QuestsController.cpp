#include "meta/QuestsController.h"

#include <vector>

#include "meta/SocialManager.h"
#include "meta/UIQuest.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/ui/Reading.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationReading.h"
#include "story/state/DataManager.h"

void QuestsController::OnEnable() { SetUp(); }

void QuestsController::SetUp() {
  if (!content || !nonProgressible) {
    Log::Error("QuestsController: the row container or template is not set");
    return;
  }
  // Destroyed at the end of the frame; switched off at once so that neither the layout nor the player
  // sees them beside the new rows.
  for (size_t i = 0; i < content->childCount(); ++i) {
    GameObject* row = content->GetChild(i);
    row->SetActive(false);
    Object::Destroy(row);
  }
  if (!DataManager::state().quests) return;
  std::vector<UIQuest*> completed;
  for (const Quest& quest : *DataManager::state().quests) {
    GameObject* row = GameObject::Instantiate(*nonProgressible, content.get());
    row->SetActive(true);
    UIQuest* ui = row->GetComponent<UIQuest>();
    if (!ui) continue;
    ui->SetUp(LocalizationManager::Localize(quest.nameCode.value_or("")), quest.prize,
              quest.prizeType == "karma" ? karma : money, quest.isComplited);
    if (ui->prize) {
      Reading::Ensure(ui->prize->gameObject())->format =
          LocalizationReading::Format(quest.prizeType == "karma" ? "read_karma_change" : "read_money_change");
    }
    if (quest.isComplited) completed.push_back(ui);
  }
  // A completed row went to the end when it was made, before the rows after it: once more, in quest order,
  // so that completed quests follow every open one.
  for (UIQuest* ui : completed) ui->gameObject()->SetAsLastSibling();
}

void QuestsController::ShowAchievements() {
  IGameService& service = OutsideServices::GameService();
  if (service.IsAuthenticated()) {
    service.ShowAchievementsUI();
    return;
  }
  SocialManager::Authenticate([](bool) { OutsideServices::GameService().ShowAchievementsUI(); });
}

void QuestsController::ShowLeaderboard() {
  IGameService& service = OutsideServices::GameService();
  if (service.IsAuthenticated()) {
    service.ShowLeaderboardUI(SocialManager::LeaderboardId());
    return;
  }
  SocialManager::Authenticate(
      [](bool) { OutsideServices::GameService().ShowLeaderboardUI(SocialManager::LeaderboardId()); });
}

void QuestsController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(content);
  remap.Map(nonProgressible);
}
