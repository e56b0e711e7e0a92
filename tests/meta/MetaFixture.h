// A fresh meta-game for each test: memory services, the game-service double with a full achievement list,
// the loading and save statics at their starting values, and a scene object with the main-thread queue.
#pragma once

#include "platform/ui/Text.h"  // first: the records name a `Text` too

#include <string>
#include <vector>

#include "meta/AchievementsManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/crash/FakeCrashReporter.h"
#include "platform/engine/GameObject.h"
#include "platform/gameservice/FakeGameService.h"
#include "platform/outside/OutsideServices.h"
#include "platform/remoteconfig/FakeRemoteConfig.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryPrefs.h"
#include "save/DatabaseHandler.h"
#include "save/SaveManager.h"
#include "startup/LoadManager.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

class MetaFixture : public EngineFixture {
 protected:
  ScopedServices services;
  ScopedOutsideServices outside;
  GameObject* root = nullptr;
  using Report = FakeGameService::Report;
  using Kind = FakeGameService::Report::Kind;

  MetaFixture() {
    services.app().debugBuild = true;
    root = GameObject::Create("Scene");
    root->AddComponent<MainThreadInvoker>();
  }
  FakeGameService& service() const { return outside.gameService(); }

  // Every achievement of the tables, none completed, then the named ones marked completed.
  void LoadList(const std::vector<std::string>& completed = {}) {
    AchievementsManager::LoadTables();
    std::vector<GameAchievement> list;
    auto add = [&](const std::string& id) {
      list.push_back({id, std::find(completed.begin(), completed.end(), id) != completed.end()});
    };
    for (const auto& pair : AchievementsManager::achievements()) add(pair.googleKey);
    for (const auto& id : AchievementsManager::termAchievements()) add(id);
    for (const auto& id : AchievementsManager::onFree()) add(id);
    for (const auto& [cat, id] : AchievementsManager::onFreeCat()) add(id);
    for (const auto& [rank, id] : AchievementsManager::onRank()) add(id);
    service().achievements = list;
    AchievementsManager::LoadAchievements({});
  }
};
