/*
 * Signs the player in to the game service at start-up and passes the outcome to the loading
 * sequence. Awake builds the authenticator and then runs SignIn, which ends in one of four ways:
 * skipped, already signed in, refused, or accepted, the last going on to the achievements and the
 * cloud sign-in. On each path the progress shares add up to 0.15 once all its steps have
 * succeeded. Answers of the service are passed to the main thread before they touch the progress
 * or the save store.
 */
#include "meta/SocialManager.h"

#include <string>
#include <utility>

#include "meta/AchievementsManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"
#include "save/DatabaseHandler.h"
#include "save/FirebaseAuthenticator.h"
#include "startup/LoadManager.h"

namespace {

// Takes the strings by value and moves them into the queued closure, which may run after the
// caller has returned.
void Report(float value, std::string msg, std::vector<std::string> keys) {
  MainThreadInvoker::InvokeInMainThread(
      [value, msg = std::move(msg), keys = std::move(keys)] { LoadManager::ReportProgress(value, msg, true, keys); });
}

void LoadAchievementsAndReport() {
  AchievementsManager::LoadAchievements([] { Report(0.05f, "Achievements loaded", {"Achievements"}); });
}

}  // namespace

SocialManager::~SocialManager() = default;

std::string SocialManager::LeaderboardId() {
  return Services::GetSettings().GetString("game_service.leaderboard.endless", "endless");
}

void SocialManager::Awake() {
  authenticator = authenticatorFactory ? authenticatorFactory() : std::make_unique<FirebaseAuthenticator>();
  SignIn();
}

void SocialManager::SignIn() {
  const IAppInfo& app = Services::App();
  if (app.IsDevelopmentEnvironment() || app.Platform() == RuntimePlatform::WebGL) {
    // Both keys are reported at once with the full 0.15, since neither the sign-in nor the
    // achievements will run on this path.
    LoadManager::ReportProgress(0.15f, "Skipped Auth", true, {"Auth", "Achievements"});
    return;
  }
  IGameService& service = OutsideServices::GameService();
  if (service.IsAuthenticated()) {
    Log::Info("Already logged in");
    LoadManager::ReportProgress(0.1f, "Already logged in", true, {"Auth"});
    LoadAchievementsAndReport();
    return;
  }
  Log::Info("Started authentication process");
  // The authenticator is shared with the answer, which may come after this component is gone.
  IAuthenticator* cloud = authenticator.get();
  // `cloud` is a raw pointer to the object this component owns, so it may be used only while
  // `self` still refers to a live component; the queued closure checks that first.
  Ref<SocialManager> self(this);
  Authenticate([self, cloud](bool success) {
    Log::Info(std::string("Google auth finished with result: ") + (success ? "True" : "False"));
    if (!success) {
      Log::Info("No auth");
      MainThreadInvoker::InvokeInMainThread([] {
        DatabaseHandler::SwitchToFile();
        LoadManager::ReportProgress(0.15f, "Authentication failed, proceeding with local saves", true,
                                    {"Auth", "Achievements"});
      });
      return;
    }
    LoadAchievementsAndReport();
    const std::string authCode = OutsideServices::GameService().GetServerAuthCode();
    // The cloud sign-in starts on the main thread, with the authenticator of a component still alive.
    MainThreadInvoker::InvokeInMainThread([self, cloud, authCode] {
      if (!self) {
        // No cloud sign-in was made: the saves stay on this device, and the loading hears so.
        Log::Warning("The cloud sign-in was not made: its component went before the game service answered");
        DatabaseHandler::SwitchToFile();
        LoadManager::ReportProgress(0.1f, "Authentication to firebase skipped, proceeding with local saves", true,
                                    {"Auth"});
        return;
      }
      cloud->Authenticalte(authCode, [] { Report(0.1f, "Authentication to firebase successed", {"Auth"}); });
    });
  });
}

void SocialManager::Authenticate(std::function<void(bool)> callback) {
  IGameService& service = OutsideServices::GameService();
  service.Activate();
  // The wrapper lets callers pass an empty callback; calling an empty std::function would throw.
  service.Authenticate([callback = std::move(callback)](bool success) {
    if (callback) callback(success);
  });
}

void SocialManager::ReportScore(std::int64_t score) {
  OutsideServices::GameService().ReportScore(score, LeaderboardId(), [](bool success) {
    Log::Info(std::string("Score send to google: ") + (success ? "Success" : "Fail"));
  });
}
