/*
 * Checks how signing in to the game service feeds the loading progress, and what happens when it
 * fails or answers late. A successful sign-in leads to a cloud sign-in worth 0.1 and an
 * achievement list worth 0.05, while a refusal reports the whole 0.15 at once and switches to file
 * saves. Held answers pass through a main-thread queue, so the tests run frames before they read
 * the progress. The cloud side is replaced by a recorder installed through SocialManager's
 * factory, and the last tests cover scores and the service's own pages.
 */
#include "tests/meta/MetaFixture.h"

#include "meta/QuestsController.h"
#include "meta/SocialManager.h"
#include "save/FileDatabase.h"
#include "save/IAuthenticator.h"

namespace {

// The cloud sign-in, recorded; it calls back at once or when the test says.
class RecordingAuthenticator : public IAuthenticator {
 public:
  // Static because SocialManager creates the authenticator through the factory and the test never
  // holds the instance. The values therefore outlive each test and have to be reset.
  static inline std::vector<std::string> codes;
  static inline std::vector<std::function<void()>> pending;
  static inline bool hold = false;
  void Authenticalte(const std::string& authCode, std::function<void()> callback) override {
    codes.push_back(authCode);
    // With hold set the callback is parked in pending, and the test decides when the cloud answers
    // by calling it.
    if (hold) {
      pending.push_back(std::move(callback));
    } else {
      callback();
    }
  }
};

class SocialManagerTest : public MetaFixture {
 protected:
  // Clears what an earlier test recorded and installs the factory before any SocialManager is
  // created.
  SocialManagerTest() {
    RecordingAuthenticator::codes.clear();
    RecordingAuthenticator::pending.clear();
    RecordingAuthenticator::hold = false;
    SocialManager::authenticatorFactory = [] { return std::make_unique<RecordingAuthenticator>(); };
    service().achievements = std::vector<GameAchievement>{{"term_1", false}};
  }
  // The factory is static too; resetting it keeps the recorder out of tests that run later in the
  // same process.
  ~SocialManagerTest() override { SocialManager::authenticatorFactory = nullptr; }

  void Start() { GameObject::Create("Social", root)->AddComponent<SocialManager>(); }
  // True only when the list of things still to load equals the given one, order included.
  bool Reported(const std::vector<std::string>& remaining) const { return LoadManager::_thingsToLoad() == remaining; }
};

// What is left to load once the social part has reported everything it owes.
const std::vector<std::string> kOthers{"Localization", "RemoteConfig", "Version"};

// Whichever way the sign-in goes, the component must add the same 0.15 and clear its own entries;
// a path that reported less would leave the loading short of its end.
TEST_F(SocialManagerTest, EverySignInPathAddsFifteenHundredths) {
  struct Case {
    const char* name;
    bool development;
    RuntimePlatform platform;
    bool signedIn;
    bool signInSucceeds;
  };
  for (const Case& c : {Case{"development environment", true, RuntimePlatform::Android, false, true},
                        Case{"web build", false, RuntimePlatform::WebGL, false, true},
                        Case{"already signed in", false, RuntimePlatform::Android, true, true},
                        Case{"signs in now", false, RuntimePlatform::Android, false, true},
                        Case{"sign-in fails", false, RuntimePlatform::Android, false, false}}) {
    SCOPED_TRACE(c.name);
    const ::Run run(1);  // the loading starts afresh per case
    services.app().developmentEnvironment = c.development;
    services.app().platform = c.platform;
    service().signedIn = c.signedIn;
    service().signInSucceeds = c.signInSucceeds;
    Start();
    Frames(3);
    // Compared with a tolerance because the total may be a float sum of 0.1 and 0.05.
    EXPECT_NEAR(LoadManager::progress(), 0.15f, 1e-5f);
    EXPECT_TRUE(Reported(kOthers));
  }
}

TEST_F(SocialManagerTest, SignInThenCloudSignInWithTheServerAuthCode) {
  service().serverAuthCode = "code-1";
  Start();
  Frames(2);
  EXPECT_EQ(RecordingAuthenticator::codes, std::vector<std::string>{"code-1"});
  EXPECT_EQ(service().activations, 1);
  ASSERT_NE(AchievementsManager::allAchievements(), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Started authentication process"));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Google auth finished with result: True"));
  EXPECT_NE(LoadManager::log().find("Authentication to firebase successed 0.1"), std::string::npos);
  EXPECT_NE(LoadManager::log().find("Achievements loaded 0.05"), std::string::npos);
}

// The 0.1 for signing in is there before any frame has run; the 0.05 for achievements needs frames
// to pass through the queue.
TEST_F(SocialManagerTest, AlreadySignedInMakesNoCloudSignIn) {
  service().signedIn = true;
  Start();
  EXPECT_NEAR(LoadManager::progress(), 0.1f, 1e-5f) << "reported at once";
  Frames(2);
  EXPECT_NEAR(LoadManager::progress(), 0.15f, 1e-5f) << "achievements through the main-thread queue";
  EXPECT_TRUE(RecordingAuthenticator::codes.empty());
  EXPECT_EQ(service().signIns, 0);
}

TEST_F(SocialManagerTest, RefusedSignInSwitchesToLocalSaves) {
  service().signInSucceeds = false;
  Start();
  Frames(2);
  EXPECT_NE(dynamic_cast<FileDatabase*>(DatabaseHandler::Database().get()), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Info, "No auth"));
  EXPECT_TRUE(LoadManager::log().find("Authentication failed, proceeding with local saves 0.15") != std::string::npos);
  EXPECT_TRUE(RecordingAuthenticator::codes.empty());
}

// Releases the answers one at a time: 0 while all are held, 0.05 once the achievement list is in,
// and 0.15 after the cloud callback. The first Release answers only the sign-in; the list is asked
// for after that, hence the second Release.
TEST_F(SocialManagerTest, LateAnswersReachTheLoadingThroughTheQueue) {
  service().holdAnswers = true;
  RecordingAuthenticator::hold = true;
  Start();
  Frames(5);
  EXPECT_EQ(LoadManager::progress(), 0.0f);
  service().Release();  // the sign-in answers
  Frames(2);
  service().Release();  // then the achievement list
  Frames(2);
  EXPECT_NEAR(LoadManager::progress(), 0.05f, 1e-5f);
  ASSERT_EQ(RecordingAuthenticator::pending.size(), 1u);
  // Calling the callback directly must not move the progress yet; only the frames that follow
  // deliver it.
  RecordingAuthenticator::pending.front()();
  EXPECT_NEAR(LoadManager::progress(), 0.05f, 1e-5f) << "the cloud callback goes through the queue too";
  Frames(2);
  EXPECT_NEAR(LoadManager::progress(), 0.15f, 1e-5f);
}

// The component gone before the game service answers: no cloud sign-in is made, so none is reported.
TEST_F(SocialManagerTest, AComponentGoneBeforeTheAnswerReportsNoCloudSignIn) {
  service().holdAnswers = true;
  Start();
  Frames(2);
  // Destroyed while the sign-in answer is still held, so the answer arrives with no component to
  // carry on. The loading log then says skipped instead of successful, and saves go to files.
  engine.DestroyImmediate(GameObject::Find("Social"));
  service().Release();
  Frames(3);
  EXPECT_TRUE(RecordingAuthenticator::codes.empty());
  EXPECT_EQ(LoadManager::log().find("Authentication to firebase successed"), std::string::npos) << LoadManager::log();
  EXPECT_NE(LoadManager::log().find("Authentication to firebase skipped"), std::string::npos);
  EXPECT_NE(dynamic_cast<FileDatabase*>(DatabaseHandler::Database().get()), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "cloud sign-in was not made"));
}

TEST_F(SocialManagerTest, ScoreGoesToTheLeaderboard) {
  // The leaderboard id comes from the settings, and the report must carry it unchanged together
  // with the score.
  services.settings().Set("game_service.leaderboard.endless", std::string("CgkIboard"));
  SocialManager::ReportScore(700);
  EXPECT_EQ(service().reports, (std::vector<Report>{{Kind::Score, "CgkIboard", 700}}));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Score send to google: Success"));
  service().reportsSucceed = false;
  SocialManager::ReportScore(100);
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Score send to google: Fail"));
}

// Not being signed in triggers one sign-in attempt per call, so two calls make two attempts, and
// both pages open though each attempt fails. Once signed in, the third page opens and the count
// stays at 2.
TEST_F(SocialManagerTest, PagesOpenAfterASignInWhateverItsResult) {
  service().signInSucceeds = false;
  QuestsController::ShowAchievements();
  QuestsController::ShowLeaderboard();
  EXPECT_EQ(service().signIns, 2);
  EXPECT_EQ(service().pagesShown, (std::vector<GameServicePage::Kind>{GameServicePage::Kind::Achievements,
                                                                      GameServicePage::Kind::Leaderboard}));
  service().signedIn = true;
  QuestsController::ShowAchievements();
  EXPECT_EQ(service().signIns, 2);
  EXPECT_EQ(service().pagesShown.size(), 3u);
}

}  // namespace
