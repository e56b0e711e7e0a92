// The loading scene, and the whole start-up against the reference server and its cloud stand-ins on loopback, over real
// HTTP: the loading scene from an empty data directory reach the menu with a new player made on the server; once a game
// is begun, the next start loads it into the game scene.
#include "tests/startup/StartupFixture.h"

#include <httplib.h>

#include "meta/SocialManager.h"
#include "ostrel/Clock.h"
#include "ostrel/TickingMachine.h"
#include "platform/crash/FileCrashReporter.h"
#include "platform/gameservice/HttpGameService.h"
#include "platform/http/CurlHttp.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "save/CloudAuth.h"
#include "save/DialogManager.h"
#include "save/FireDatabase.h"
#include "scenes/ControlNames.h"
#include "scenes/LoadingScene.h"
#include "server/ClientAddresses.h"
#include "server/ReferenceServer.h"
#include "startup/BackgroundsDownloader.h"
#include "startup/LocalizationManager.h"
#include "startup/SceneSwitch.h"
#include "startup/VersionComparer.h"
#include "story/client/InternetConnectionCheck.h"
#include "tests/support/FreshRun.h"

namespace {

// The server first, so that it outlives the game's HTTP client and its open connections.
class ReferenceBackend {
 public:
  // A failed start is kept as text, not thrown; each test first asserts that it is empty, so a
  // backend that did not start is reported as such and not as a loading failure.
  ReferenceBackend() : server_(ServerOptions::InProcess()) { error_ = server_.Start(); }
  ~ReferenceBackend() { server_.Stop(); }
  const std::string& error() const { return error_; }
  std::string Url() const { return server_.ApiUrl(); }
  std::string StoryUrl() const { return server_.StoryUrl(); }

 private:
  ReferenceServer server_;
  std::string error_;
};

class StartUpEndToEnd : public ::testing::Test {
 protected:
  // Members are built from top to bottom and destroyed in reverse, so the backend is up before the
  // constructor body asks for its addresses and goes down after everything that talks to it.
  ReferenceBackend backend;
  ScopedServices services;
  ScopedOutsideServices outside;
  ScopedLogCapture log;
  FreshRun run;
  std::vector<std::string> loadingLogs;

  StartUpEndToEnd() {
    Services::InstallHttp(std::make_shared<CurlHttp>());
    Settings& settings = services.settings();
    const std::string base = backend.Url();
    // The server's addresses and the token go into the settings before Requests::LoadAddresses is
    // called at the end; keep that order when adding a setting.
    PointClientAtServer(settings, base, backend.StoryUrl());
    settings.Set("server.api_token", std::string(ServerOptions::kDevelopmentToken));
    services.app().version = "1.1.2";
    services.app().debugBuild = true;
    Requests::LoadAddresses();
  }
  // A new process: a fresh run; files and preferences stay.
  void NewProcess() {
    run.Restart();
    // The outside services are created anew for every start, so no object of theirs carries state
    // over from the previous one.
    OutsideServices::InstallAll({std::make_shared<FileCrashReporter>(), std::make_shared<HttpRemoteConfig>(),
                                 std::make_shared<HttpGameService>()});
  }

  // Scene 0 is the real loading scene, while 1 and 2 are bare canvases: the tests only need to see
  // which index loading ends in. The HTTP pump is added so that answers are delivered while the
  // engine runs.
  static void Register(Engine& engine) {
    engine.AddPump(&Services::HttpPump());
    engine.RegisterScene(0, "Loading", [] { BuildLoadingScene(); });
    engine.RegisterScene(1, "Menu", [] { GameObject::Create("MenuCanvas"); });
    engine.RegisterScene(2, "Game", [] { GameObject::Create("GameCanvas"); });
  }

  // One start of the application: the loading scene until another scene is open.
  int Start() {
    NewProcess();
    // The engine lives only as long as this call, so a second Start begins with a new one and
    // shares just the fixture's services and the backend.
    Engine engine;
    Register(engine);
    engine.LoadScene(0);
    const bool opened = engine.RunUntil([&engine] { return engine.activeScene().buildIndex > 0; }, 30);
    EXPECT_TRUE(opened) << "loading did not finish; left: " << ::testing::PrintToString(LoadManager::_thingsToLoad());
    const int scene = engine.activeScene().buildIndex;
    EXPECT_GT(engine.realtimeSinceStartup(), 3.0) << "the loading share takes three seconds";
    loadingLogs.push_back(LoadManager::log());
    if (scene == 1) {
      // The menu begins a game.
      bool reset = false;
      // Waiting for the callback matters twice: it writes to a local flag, and the next Start
      // depends on the game begun here to end in scene 2 instead of 1.
      Requests::ResetPlayer("lite", [&reset] { reset = true; });
      EXPECT_TRUE(engine.RunUntil([&reset] { return reset; }, 30));
    }
    return scene;
  }
};

TEST_F(StartUpEndToEnd, EmptyDataDirectoryReachesTheMenuThenTheSavedGame) {
  ASSERT_EQ(backend.error(), "");
  EXPECT_EQ(Start(), 1);
  // Asserted, not expected, because the second half compares this id with the one found after the
  // next start.
  ASSERT_TRUE(DataManager::state().id) << "the server made a player";
  // A copy, since the second Start may replace the state it is read from.
  const OptionalText player = DataManager::state().id;
  EXPECT_FALSE(std::string(DatabaseHandler::userId()).empty()) << "signed in to the cloud through the game service";
  const std::string& first = loadingLogs.at(0);
  for (const char* step : {"RemoteConfigValuesFetched", "Version is OK", "Localization pack",
                           "Authentication to firebase successed", "Achievements loaded"}) {
    EXPECT_NE(first.find(step), std::string::npos) << step << " in " << first;
  }
  EXPECT_TRUE(services.prefs().HasKey(SaveManager::backupKey));
  EXPECT_EQ(DataManager::state().status, "alive");
  EXPECT_FALSE(services.files().Exists(FileCrashReporter().Path())) << "the watchdog stayed quiet";

  EXPECT_EQ(Start(), 2) << "the living character of the saved game opens the game scene";
  EXPECT_EQ(DataManager::state().id, player);
}

TEST_F(StartUpEndToEnd, TheRunTicksEverySecondAndAsksTheWorldTimeOnce) {
  ASSERT_EQ(backend.error(), "");
  int worldTimeAnswers = 0;
  // Subscribed before the run begins, so an answer that arrives during loading is counted too.
  Subscription answered(Ostrel::Clock::deltaActualized, [&worldTimeAnswers](std::int64_t) { ++worldTimeAnswers; });
  NewProcess();
  Engine engine;
  Register(engine);
  engine.LoadScene(0);
  ASSERT_TRUE(engine.RunUntil([&engine] { return engine.activeScene().buildIndex > 0; }, 30));
  // Ticks made while loading are left out by taking the difference from this point.
  const std::uint64_t before = Ostrel::TickingMachine::ticks;
  engine.RunFor(10.5);
  const std::uint64_t ticked = Ostrel::TickingMachine::ticks - before;
  // A window of 10.5 s holds ten or eleven ticks, depending on where it starts between two of
  // them: a first tick after 0.3 s leaves room for eleven (0.3 to 10.3), one after 0.7 s for ten
  // (0.7 to 9.7).
  EXPECT_TRUE(ticked == 10 || ticked == 11) << ticked << " ticks in 10.5 s past the loading scene";
  EXPECT_EQ(worldTimeAnswers, 1);
}

TEST_F(StartUpEndToEnd, LoadingSceneShowsTheBarTheVersionAndTheNoticeWhenTooOld) {
  ASSERT_EQ(backend.error(), "");
  services.app().version = "1.0.9";  // 109 is below the server's minimum of 111
  NewProcess();
  Engine engine;
  Register(engine);
  engine.LoadScene(0);
  // Runs for a fixed time because the awaited result is that no other scene opens. Six seconds is
  // twice the three that the loading share takes, so a normal start would have had time to move
  // on.
  engine.RunFor(6.0);
  EXPECT_EQ(engine.activeScene().buildIndex, 0) << "an application too old goes no further";
  GameObject* canvas = engine.FindObject("LoadingCanvas");
  ASSERT_NE(canvas, nullptr);
  GameObject* shown = canvas->FindChild("UpdateNotice");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->activeSelf());
  auto* bar = canvas->FindChild("LoadingProgress")->GetComponent<Slider>();
  // Accepts about 0.889 to 0.911: the bar has to stop short of full when loading is held back.
  EXPECT_NEAR(bar->value(), 0.90f, 0.011f);
  auto* version = canvas->FindChild(ControlName::VERSION)->FindChild("Label")->GetComponent<Text>();
  EXPECT_NE(version->text.find("1.0.9"), std::string::npos);
  ASSERT_NE(DialogManager::Ins(), nullptr);
  EXPECT_FALSE(DialogManager::Ins()->gameObject()->activeSelf()) << "the dialog waits hidden";
  ASSERT_NE(SceneSwitch::Ins(), nullptr);
  EXPECT_NE(SceneSwitch::Ins()->curtain.get(), nullptr);
  GameObject* pages = engine.FindObject("GameServicePages");
  ASSERT_NE(pages, nullptr);
  EXPECT_FALSE(pages->FindChild("Panel")->activeSelf()) << "the game service's pages wait closed";
  // The pages object must be marked to survive scene changes, as it is built in the loading scene
  // but belongs to the whole run.
  EXPECT_TRUE(pages->keptAcrossLoads());
}

}  // namespace
