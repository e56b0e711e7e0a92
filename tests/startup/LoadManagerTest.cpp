/*
 * Loading is a bar filled from two sides: time adds a share of 0.65 over three seconds, and each
 * task adds its own when its component reports it. The progress and the names still awaited are
 * static, so reports work before a LoadManager exists and outlast it. Once the bar passes the
 * threshold the save is loaded a single time and the scene opens. A watchdog writes the missing
 * tasks to the crash log if that takes too long. The tests move time with RunFor and count the
 * events sent.
 */
#include "tests/startup/StartupFixture.h"

#include <cmath>

#include "platform/ui/Slider.h"

namespace {

class LoadManagerTest : public StartupFixture {
 protected:
  LoadManager* manager = nullptr;

  void StartLoading() { manager = root->AddComponent<LoadManager>(); }

  // The five tasks as their components report them, with the sign-in already done.
  static void ReportAllTasks() {
    // The five shares add up to 0.3, which with the timed 0.65 makes 0.95.
    LoadManager::ReportProgress(0.05f, "Localization pack is up to date", true, {"Localization"});
    LoadManager::ReportProgress(0.05f, "RemoteConfigValuesFetched", true, {"RemoteConfig"});
    LoadManager::ReportProgress(0.05f, "Version is OK", true, {"Version"});
    LoadManager::ReportProgress(0.1f, "Already logged in", true, {"Auth"});
    LoadManager::ReportProgress(0.05f, "Achievements loaded", true, {"Achievements"});
  }
};

TEST_F(LoadManagerTest, TasksReportedEarlyStillWaitForTheThreeSecondShare) {
  StartLoading();
  RunFor(0.5);
  ReportAllTasks();
  EXPECT_TRUE(LoadManager::_thingsToLoad().empty());
  // At 2.5 seconds the bar stands at about 0.54 + 0.30 = 0.84, although no task is awaited any
  // more.
  RunFor(2.0);
  EXPECT_FALSE(LoadManager::loadingData()) << "the bar is below the threshold until the share has filled";
  EXPECT_EQ(Count("Loading_Finished"), 0);
  RunFor(1.0);
  EXPECT_TRUE(LoadManager::loadingData());
  EXPECT_EQ(Count("Loading_Finished"), 1);
  EXPECT_GT(LoadManager::progress(), LoadManager::THRESHOLD);
  EXPECT_LT(LoadManager::progress(), 0.97f);
}

TEST_F(LoadManagerTest, ThresholdLoadsTheSaveOnceAndOpensTheScene) {
  RegisterScenes();
  StartLoading();
  ReportAllTasks();
  RunFor(3.5);
  ASSERT_TRUE(LoadManager::loadingData());
  EXPECT_EQ(playersCreated, 1) << "an empty data directory makes a new player";
  EXPECT_EQ(ActiveScene(), 1);
  EXPECT_EQ(Count("Game_Opened"), 1);
  // Later reports add to the bar but never load again.
  LoadManager::ReportProgress(0.2f, "late", true, {});
  RunFor(0.2);
  EXPECT_EQ(playersCreated, 1);
  EXPECT_EQ(Count("Loading_Finished"), 1);
}

TEST_F(LoadManagerTest, MissingTaskKeepsLoadingBelowTheThreshold) {
  StartLoading();
  // Everything but the version gate, which showed its notice.
  LoadManager::ReportProgress(0.05f, "Localization pack is up to date", true, {"Localization"});
  LoadManager::ReportProgress(0.05f, "RemoteConfigValuesFetched", true, {"RemoteConfig"});
  // One report may settle several tasks: 0.15 is the sum of the shares for sign-in and
  // achievements.
  LoadManager::ReportProgress(0.15f, "Skipped Auth", true, {"Auth", "Achievements"});
  RunFor(5.0);
  // The timed 0.65 and the reported 0.25. Waiting longer adds nothing, so the missing 0.05 keeps
  // the save from loading.
  EXPECT_NEAR(LoadManager::progress(), 0.90f, 0.01f);
  EXPECT_FALSE(LoadManager::loadingData());
  EXPECT_EQ(LoadManager::_thingsToLoad(), std::vector<std::string>{"Version"});
}

TEST_F(LoadManagerTest, BarShowsTheProgress) {
  auto* bar = GameObject::Create("Bar", root)->AddComponent<Slider>();
  manager = root->AddComponent<LoadManager>();
  manager->loadingProgress = bar;
  RunFor(1.5);
  // Half of the three seconds has passed, so half of the timed share shows.
  EXPECT_NEAR(bar->value(), 0.65f / 2, 0.02f);
}

TEST_F(LoadManagerTest, DebugReportsAreLoggedWithTheRemainingTasks) {
  LoadManager::ReportProgress(0.05f, "Version is OK", true, {"Version"});
  EXPECT_NE(LoadManager::log().find("Version is OK 0.05, ["), std::string::npos);
  const auto lines = log->Texts(LogLevel::Debug);
  // With a start position of 0, rfind tests whether the line begins with the text.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("[LOADING] Version is OK 0.05, [", 0) == 0; }));
  EXPECT_TRUE(log->Contains(LogLevel::Debug, "Localization\nRemoteConfig\nAchievements\nAuth\n"));

  services.app().debugBuild = false;
  LoadManager::ReportProgress(0.05f, "RemoteConfigValuesFetched", true, {"RemoteConfig"});
  EXPECT_EQ(LoadManager::log().find("RemoteConfigValuesFetched"), std::string::npos) << "release builds keep no log";
}

TEST_F(LoadManagerTest, WatchdogReportsOnceToTheCrashLog) {
  StartLoading();
  LoadManager::ReportProgress(0.05f, "Version is OK", true, {"Version"});
  RunFor(11.9);
  EXPECT_TRUE(outside.crashReporter().nonFatals().empty());
  // The time is now 12.2 seconds, so the limit lies between this and the 11.9 checked above.
  RunFor(0.3);
  ASSERT_EQ(outside.crashReporter().nonFatals(), std::vector<std::string>{"Loading is too long"});
  const auto lines = outside.crashReporter().lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Version is OK 0.05, [0]");
  EXPECT_EQ(lines[1], "Localization\nRemoteConfig\nAchievements\nAuth\n");
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Localization\nRemoteConfig\nAchievements\nAuth\n"));
  RunFor(20.0);
  EXPECT_EQ(outside.crashReporter().nonFatals().size(), 1u) << "once per run, even when loading never ends";
}

TEST_F(LoadManagerTest, WatchdogStaysQuietOnceTheSaveIsLoading) {
  StartLoading();
  ReportAllTasks();
  RunFor(15.0);
  EXPECT_TRUE(outside.crashReporter().nonFatals().empty());
}

TEST_F(LoadManagerTest, ResetPlayerEndsTheCharacterAndKeepsPreferences) {
  RegisterScenes();
  SaveManager::data() = SaveData{};
  DataManager::state().status = "alive";
  services.prefs().SetInt("ShowedRankInfo", 1);
  LoadManager::ResetPlayer();
  Frames(2);
  // The character ends both in the live state and in the save, so a later load cannot bring it
  // back.
  EXPECT_EQ(DataManager::state().status, "dead");
  ASSERT_TRUE(SaveManager::data()->state);
  EXPECT_EQ(SaveManager::data()->state->status, "dead");
  EXPECT_TRUE(services.prefs().HasKey("ShowedRankInfo"));
  EXPECT_EQ(ActiveScene(), 1);

  // Unlike ResetPlayer, this one clears the preferences as well, the backup of the save among
  // them.
  LoadManager::ResetAll();
  Frames(2);
  EXPECT_FALSE(services.prefs().HasKey("ShowedRankInfo"));
  EXPECT_FALSE(services.prefs().HasKey(SaveManager::backupKey));
}

}  // namespace
