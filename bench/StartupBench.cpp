// Start-up to the menu on the virtual clock: the loading components against the in-process reference
// server with its cloud stand-ins over loopback (pack check, remote values, version gate, device and cloud
// sign-in, achievements, save lookup, player creation), against the bare three-second loading share with
// every task reported at once. The difference is what the start-up's own work and requests cost.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>

#include "meta/AchievementsManager.h"
#include "meta/SocialManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/crash/FileCrashReporter.h"
#include "platform/engine/Engine.h"
#include "platform/gameservice/HttpGameService.h"
#include "platform/http/CurlHttp.h"
#include "platform/outside/OutsideServices.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/Services.h"
#include "save/CloudAuth.h"
#include "save/DatabaseHandler.h"
#include "save/SaveManager.h"
#include "server/ClientAddresses.h"
#include "server/ReferenceServer.h"
#include "startup/BGSwitch.h"
#include "startup/BackgroundsDownloader.h"
#include "startup/LoadManager.h"
#include "startup/LocalizationManager.h"
#include "startup/RemoteConfig.h"
#include "startup/SceneSwitch.h"
#include "startup/VersionComparer.h"
#include "story/client/InternetConnectionCheck.h"
#include "story/client/Requests.h"
#include "story/state/DataManager.h"
#include "tests/support/FreshRun.h"

namespace {

// A new start of the program: a fresh run; files and preferences stay.
void NewProcess(FreshRun& run) {
  // The restart comes first, then the three outside services are made anew, so no service object
  // installed here is carried over from the previous iteration.
  run.Restart();
  OutsideServices::InstallAll({std::make_shared<FileCrashReporter>(), std::make_shared<HttpRemoteConfig>(),
                               std::make_shared<HttpGameService>()});
}

// Wires the loading scene by hand. The request objects and SceneSwitch are created before the
// loading canvas, whose components stay under an inactive parent until the last line, so none of
// them starts work while its neighbours or its versionComparer are still missing.
void BuildLoading() {
  GameObject* keep = GameObject::Create("Managers");
  keep->AddComponent<MainThreadInvoker>();
  GameObject* requests = GameObject::Create("Requests");
  GameObject* popUp = GameObject::Create("NoConnection", requests);
  // The pop-up is hidden from the outset and handed to the check, which holds the pointer for
  // showing it later.
  popUp->SetActive(false);
  auto* check = requests->AddComponent<InternetConnectionCheck>();
  check->popUp = popUp;
  requests->AddComponent<Requests>()->internetCheck = check;
  GameObject::Create("SceneSwitch")->AddComponent<SceneSwitch>();
  GameObject* loading = GameObject::Create("LoadingCanvas");
  loading->SetActive(false);
  loading->AddComponent<DatabaseHandler>();
  loading->AddComponent<LocalizationManager>();
  loading->AddComponent<BackgroundsDownloader>();
  GameObject* notice = GameObject::Create("UpdateNotice", loading);
  notice->SetActive(false);
  loading->AddComponent<RemoteConfig>()->versionComparer = notice->AddComponent<VersionComparer>();
  loading->AddComponent<SocialManager>();
  loading->AddComponent<LoadManager>();
  // Switching the canvas on must stay last: from here the components may rely on each other being
  // present.
  loading->SetActive(true);
}

// The server starts once, before the loop, so its own start is not timed. Everything inside the
// loop is, including clearing the preferences, the restart and building the engine and its scenes.
void BM_StartUpToMenu(benchmark::State& bench) {
  ReferenceServer server(ServerOptions::InProcess());
  if (const std::string error = server.Start(); !error.empty()) {
    bench.SkipWithError(error.c_str());
    return;
  }
  {
    // The inner block makes the client's services and the run end before server.Stop(), so the
    // client side is gone when its server goes away.
    ScopedServices services;
    Services::InstallHttp(std::make_shared<CurlHttp>());
    Settings& settings = services.settings();
    const std::string base = server.ApiUrl();
    PointClientAtServer(settings, base, server.StoryUrl());
    settings.Set("server.api_token", std::string(ServerOptions::kDevelopmentToken));
    services.app().version = "1.1.2";
    // Must follow the settings above, so that the addresses loaded are those of the server just
    // started.
    Requests::LoadAddresses();
    Log::SetConsoleOutput(false);
    FreshRun run;
    for (auto _ : bench) {
      // An empty data directory each time: a new device signs in and a new player is made.
      services.prefs().DeleteAll();
      Services::InstallFiles(std::make_shared<MemoryFiles>());
      NewProcess(run);
      // One engine per iteration, destroyed at the end of the loop body, before the next
      // NewProcess restarts the run.
      Engine engine;
      engine.AddPump(&Services::HttpPump());
      engine.RegisterScene(0, "Loading", [] { BuildLoading(); });
      // The menu is a bare object, since the run ends as soon as scene 1 is active; drawing up a
      // real menu is not part of the figure.
      engine.RegisterScene(1, "Menu", [] { GameObject::Create("MenuCanvas"); });
      engine.LoadScene(0);
      if (!engine.RunUntil([&engine] { return engine.activeScene().buildIndex == 1; }, 30)) {
        // Leaves by break and not by return, so that server.Stop() below is still reached.
        bench.SkipWithError("the start-up did not reach the menu");
        break;
      }
    }
  }
  server.Stop();
}
BENCHMARK(BM_StartUpToMenu)->Unit(benchmark::kMillisecond);

// The baseline needs neither server nor HTTP pump: only MainThreadInvoker and LoadManager are in
// the scene, and what they would wait for is answered on the spot.
void BM_LoadingShareOnly(benchmark::State& bench) {
  ScopedServices services;
  FreshRun run;
  for (auto _ : bench) {
    NewProcess(run);
    // Calls done before returning, so player creation adds no request and no wait. It is set after
    // NewProcess, in each iteration anew.
    SaveManager::links().createPlayer = [](std::function<void()> done) { done(); };
    Engine engine;
    engine.RegisterScene(0, "Loading", [] {
      GameObject* loading = GameObject::Create("LoadingCanvas");
      loading->AddComponent<MainThreadInvoker>();
      loading->AddComponent<LoadManager>();
      // All five task names go in with one call while the scene is still being built, so no task
      // is left to finish in a later frame.
      LoadManager::ReportProgress(0.3f, "every task", false,
                                  {"Localization", "RemoteConfig", "Version", "Achievements", "Auth"});
    });
    engine.RegisterScene(1, "Menu", [] { GameObject::Create("MenuCanvas"); });
    engine.LoadScene(0);
    engine.RunUntil([&engine] { return engine.activeScene().buildIndex == 1; }, 30);
  }
}
BENCHMARK(BM_LoadingShareOnly)->Unit(benchmark::kMillisecond);

}  // namespace
