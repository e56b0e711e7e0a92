// A fresh start-up for each test: memory services and outside-service doubles, the loading statics back
// at their starting values, the player creation recorded instead of reaching the game server, the
// analytics events collected, and a loading scene object with the main-thread queue.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Text.h"  // first: the records name a `Text` too

#include "analytics/EventsTrackingManager.h"
#include "meta/AchievementsManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/anim/Tween.h"
#include "platform/crash/FakeCrashReporter.h"
#include "platform/engine/GameObject.h"
#include "platform/gameservice/FakeGameService.h"
#include "platform/outside/OutsideServices.h"
#include "platform/remoteconfig/FakeRemoteConfig.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "save/DatabaseHandler.h"
#include "save/SaveManager.h"
#include "startup/BGSwitch.h"
#include "startup/ItemsManager.h"
#include "startup/LoadManager.h"
#include "startup/RemoteConfig.h"
#include "story/client/Requests.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

class StartupFixture : public EngineFixture {
 protected:
  ScopedServices services;
  ScopedOutsideServices outside;
  std::vector<std::string> events;
  int playersCreated = 0;
  GameObject* root = nullptr;

  StartupFixture() {
    SaveManager::links().createPlayer = [this](std::function<void()> done) {
      ++playersCreated;
      done();
    };
    events_ = Subscription(EventsTrackingManager::EventSent(),
                           [this](const AnalyticsEvent& event) { events.push_back(event.name); });
    services.app().debugBuild = true;
    root = GameObject::Create("Loading");
    root->AddComponent<MainThreadInvoker>();
  }
  int Count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }

  // Scenes 1 and 2 with one named root each, so a test can tell which one is open.
  void RegisterScenes() {
    engine.RegisterScene(1, "Menu", [] { GameObject::Create("MenuCanvas"); });
    engine.RegisterScene(2, "Game", [] { GameObject::Create("GameCanvas"); });
  }
  int ActiveScene() const { return engine.activeScene().buildIndex; }

 private:
  Subscription events_;
};
