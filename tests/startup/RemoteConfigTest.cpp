/*
 * Checks the start-up steps that depend on remote values and the app version. RemoteConfig sets
 * defaults, fetches if there is a network and hands the critical version to the gate, which either
 * reports its share of the loading or shows the update notice. These tests use a fake source whose
 * answers can fail or be held back. A second fixture tests the HTTP source alone, with its
 * interval and its stored values, and the last one covers the version label. Loading progress is
 * static, so it is read straight from LoadManager.
 */
#include "tests/startup/StartupFixture.h"

#include "platform/http/FakeHttp.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/services/Ticks.h"
#include "startup/LocalizationManager.h"
#include "startup/VersionComparer.h"
#include "startup/VersionController.h"

namespace {

class RemoteConfigTest : public StartupFixture {
 protected:
  GameObject* notice = nullptr;
  VersionComparer* gate = nullptr;

  RemoteConfigTest() {
    notice = GameObject::Create("UpdateNotice", root);
    notice->SetActive(false);
    // The gate sits on the notice it controls, so it has to do its check while its own object is
    // inactive.
    gate = notice->AddComponent<VersionComparer>();
  }

  // Remote values and app version are set before this call and frames are run after it; the gate
  // is connected before the first of those frames.
  void StartRemoteConfig() {
    auto* config = GameObject::Create("RemoteConfig", root)->AddComponent<RemoteConfig>();
    config->versionComparer = gate;
  }
};

TEST_F(RemoteConfigTest, NoNetworkSkipsTheFetchAndUsesTheDefaults) {
  services.app().reachability = NetworkReachability::NotReachable;
  services.app().version = "1.1.2";
  // Values that would show if they were used: 999 would refuse version 1.1.2, and custom_state 1
  // would turn the promotion on.
  outside.remoteConfig().remote = {{"critical_version", "999"}, {"custom_state", "1"}};
  StartRemoteConfig();
  Frames(5);
  EXPECT_EQ(outside.remoteConfig().fetches, 0);
  // One hour. The settings and defaults are applied even when no fetch follows.
  EXPECT_EQ(outside.remoteConfig().settings.minimumFetchIntervalInMilliseconds, 3600000);
  // Version 1.1.2 reads as 112, so it passes the default of 111.
  EXPECT_EQ(outside.remoteConfig().defaults.at("critical_version"), "111");
  EXPECT_EQ(outside.remoteConfig().defaults.at("custom_state"), "0");
  EXPECT_FALSE(RemoteConfig::CustomName());
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_TRUE(LoadManager::_thingsToLoad() == (std::vector<std::string>{"Localization", "Achievements", "Auth"}));
  // Two steps of 0.05 each, one for the remote values and one for the passed version gate.
  EXPECT_NEAR(LoadManager::progress(), 0.10f, 1e-5f);
}

TEST_F(RemoteConfigTest, FetchedValuesTurnThePromotionOn) {
  services.app().version = "1.1.2";
  outside.remoteConfig().remote = {{"critical_version", "100"}, {"custom_state", "1"}};
  StartRemoteConfig();
  Frames(5);
  EXPECT_EQ(outside.remoteConfig().fetches, 1);
  EXPECT_TRUE(RemoteConfig::CustomName());
  EXPECT_FALSE(notice->activeSelf());
}

TEST_F(RemoteConfigTest, FailedFetchGoesOnWithTheDefaults) {
  services.app().version = "1.1.2";
  outside.remoteConfig().fetchSucceeds = false;
  // Must not take effect: had 999 been used, the notice would be showing.
  outside.remoteConfig().remote = {{"critical_version", "999"}};
  StartRemoteConfig();
  Frames(5);
  EXPECT_EQ(outside.remoteConfig().fetches, 1);
  EXPECT_TRUE(LoadManager::_thingsToLoad() == (std::vector<std::string>{"Localization", "Achievements", "Auth"}))
      << "a reachable network whose fetch fails must not stall the loading";
  EXPECT_FALSE(notice->activeSelf());
}

TEST_F(RemoteConfigTest, WaitsForTheFetchToAnswer) {
  // Keeps the answer back until Release, so the frames in between show that neither step reports
  // early.
  outside.remoteConfig().holdFetches = true;
  StartRemoteConfig();
  Frames(10);
  EXPECT_EQ(LoadManager::progress(), 0.0f);
  outside.remoteConfig().Release();
  Frames(2);
  EXPECT_NEAR(LoadManager::progress(), 0.05f, 1e-5f) << "the remote values, then the version gate that failed here";
}

TEST_F(RemoteConfigTest, OldVersionShowsTheNoticeAndStopsLoadingNearNinety) {
  services.app().version = "1.1.2";
  outside.remoteConfig().remote = {{"critical_version", "113"}};
  root->AddComponent<LoadManager>();
  StartRemoteConfig();
  // Reports the other parts as done, so that Version is the one thing left to wait for.
  LoadManager::ReportProgress(0.05f, "Localization pack is up to date", true, {"Localization"});
  LoadManager::ReportProgress(0.15f, "Skipped Auth", true, {"Auth", "Achievements"});
  RunFor(6.0);
  EXPECT_TRUE(notice->activeSelf());
  // The reported shares come to far less than this; the bar climbs the rest of the way during the
  // six seconds and then stays short of the end.
  EXPECT_NEAR(LoadManager::progress(), 0.90f, 0.01f);
  EXPECT_FALSE(LoadManager::loadingData());
  EXPECT_EQ(LoadManager::_thingsToLoad(), std::vector<std::string>{"Version"});
}

TEST_F(RemoteConfigTest, VersionIsReadAsItsJoinedDigits) {
  struct Case {
    const char* version;
    std::int64_t critical;
    bool allowed;
  };
  // Digits are joined without regard to their places, so 1.10 gives 110 and ranks below 1.1.2,
  // which gives 112. A version that holds other text, or none, is refused even against 0.
  for (const Case& c :
       {Case{"1.1.2", 111, true}, Case{"1.1.2", 112, true}, Case{"1.1.2", 113, false}, Case{"1.10", 111, false},
        Case{"1.10", 110, true}, Case{"2.0.0", 111, true}, Case{"1.1.2-beta", 0, false}, Case{"", 0, false}}) {
    SCOPED_TRACE(std::string(c.version) + " against " + std::to_string(c.critical));
    // A refused row leaves the notice on, so it is turned off before the next one.
    notice->SetActive(false);
    const ::Run run(1);  // the loading starts afresh per case
    services.app().version = c.version;
    gate->CheckVersion(c.critical);
    EXPECT_EQ(notice->activeSelf(), !c.allowed);
    // A refused version reports nothing, which is what keeps the loading from finishing.
    EXPECT_EQ(LoadManager::progress(), c.allowed ? 0.05f : 0.0f);
  }
  EXPECT_EQ(VersionComparer::VersionNumber("1.10"), 110);
}

// The reference server's remote values over HTTP, with the last activated ones kept on disk.
class HttpRemoteConfigTest : public StartupFixture {
 protected:
  static constexpr const char* kUrl = "http://remote.test/remote-config";
  // The clock handed to each config, in ticks. Moving it forward ages the stored values without
  // any waiting.
  std::int64_t now = DateTimeTicks::FromUnixSeconds(1'800'000'000);
  // Each call acts as a new start of the app: a fresh object with the same defaults, over the
  // files that earlier ones left.
  std::unique_ptr<HttpRemoteConfig> Make() {
    auto config = std::make_unique<HttpRemoteConfig>(kUrl, [this] { return now; });
    RemoteConfigSettings settings;
    settings.minimumFetchIntervalInMilliseconds = 3600000;
    config->SetConfigSettings(settings, {});
    config->SetDefaults({{"critical_version", "111"}, {"custom_state", "0"}}, {});
    return config;
  }
  bool Fetch(HttpRemoteConfig& config) {
    // Optional, so that a callback that never came can be told from one that reported failure.
    std::optional<bool> result;
    config.FetchAndActivate([&result](bool ok) { result = ok; });
    Frames(2);
    EXPECT_TRUE(result.has_value());
    return result.value_or(false);
  }
};

TEST_F(HttpRemoteConfigTest, FetchActivatesAndKeepsTheValuesWithinTheInterval) {
  services.http().Respond(HttpMethod::Get, kUrl, FakeHttp::Answer(200, R"({"critical_version":120,"custom_state":1})"));
  // The answers for one address are used in turn: the first request succeeds and the second finds
  // the server offline.
  services.http().Respond(HttpMethod::Get, kUrl, FakeHttp::Offline());
  auto config = Make();
  // Before any fetch the default is what a value gives.
  EXPECT_EQ(config->GetValue("critical_version").LongValue(), 111);
  EXPECT_TRUE(Fetch(*config));
  EXPECT_EQ(config->GetValue("critical_version").LongValue(), 120);
  EXPECT_EQ(config->GetValue("custom_state").LongValue(), 1);

  // A new start half an hour later: no request, the activated values from disk.
  now += 1800 * DateTimeTicks::kTicksPerSecond;
  auto again = Make();
  EXPECT_EQ(again->GetValue("critical_version").LongValue(), 120) << "the last activated values are kept on disk";
  // Half an hour is within the one-hour interval, so this succeeds without a request and the count
  // stays at one.
  EXPECT_TRUE(Fetch(*again));
  EXPECT_EQ(services.http().Sent().size(), 1u);

  // Past the hour the server is asked again; when it cannot answer, the stored values stay.
  now += 3600 * DateTimeTicks::kTicksPerSecond;
  // By now 5400 seconds have passed since the fetch, more than the 3600 allowed, so a request goes
  // out and its failure is reported.
  EXPECT_FALSE(Fetch(*again));
  EXPECT_EQ(services.http().Sent().size(), 2u);
  EXPECT_EQ(again->GetValue("critical_version").LongValue(), 120);
}

TEST_F(HttpRemoteConfigTest, BadAnswersAndFilesChangeNothing) {
  // Plain text, a list instead of an object, a value that is itself an object, and an empty body.
  // Each must fail as a whole.
  for (const char* body : {"not json", "[1,2]", R"({"critical_version":{"x":1}})", ""}) {
    SCOPED_TRACE(body);
    services.http().Respond(HttpMethod::Get, kUrl, FakeHttp::Answer(200, body));
    auto config = Make();
    EXPECT_FALSE(Fetch(*config));
    // Every round makes a new config, so 111 also shows that the bad answers before it left
    // nothing on disk.
    EXPECT_EQ(config->GetValue("critical_version").LongValue(), 111);
  }
  services.files().WriteAllText(services.paths().persistentDataPath() + "/" + HttpRemoteConfig::kFileName, "{broken");
  auto config = Make();
  EXPECT_EQ(config->GetValue("critical_version").LongValue(), 111) << "a damaged file counts as none";
  // A key with neither a fetched value nor a default still gives a value, marked as Static.
  EXPECT_EQ(config->GetValue("missing").source, ConfigValue::Source::Static);
}

}  // namespace

namespace {

class VersionLabelTest : public StartupFixture {
 protected:
  Text* label = nullptr;
  VersionController* controller = nullptr;

  VersionLabelTest() {
    services.app().version = "1.1.2";
    GameObject* object = GameObject::Create("Version", root);
    // Inactive until the test has set the user id, because enabling fills the label.
    object->SetActive(false);
    label = object->AddComponent<Text>();
    controller = object->AddComponent<VersionController>();
    controller->versionText = label;
  }
};

TEST_F(VersionLabelTest, DebugBuildsShowTheUserAndReleaseBuildsCopyIt) {
  DatabaseHandler::userId() = "user-7";
  // Built with the same lookup the label uses, so the test does not depend on the wording of the
  // pack.
  const std::string version = LocalizationManager::Localize("game_version") + " 1.1.2";
  controller->gameObject()->SetActive(true);
  EXPECT_EQ(label->text, version + "\nID: user-7");
  controller->Copy();
  EXPECT_EQ(services.app().clipboard, version + "\nID: user-7") << "a debug label already carries the id";

  services.app().debugBuild = false;
  // The debug flag is read at each update, so switching it needs no new controller.
  controller->UpdateText();
  EXPECT_EQ(label->text, version);
  controller->Copy();
  // The release label leaves the id out, so Copy has to add it.
  EXPECT_EQ(services.app().clipboard, version + "\nID: user-7");

  DatabaseHandler::userId() = "user-8";
  LocalizationManager::LanguageChange().Raise();
  // The earlier event still ran as a release build and showed no id; this one must pick up both
  // the flag and the new user.
  services.app().debugBuild = true;
  LocalizationManager::LanguageChange().Raise();
  EXPECT_EQ(label->text, version + "\nID: user-8") << "refilled on every language change";
  controller->gameObject()->SetActive(false);
  DatabaseHandler::userId() = "user-9";
  LocalizationManager::LanguageChange().Raise();
  EXPECT_EQ(label->text, version + "\nID: user-8") << "no longer listening while disabled";
}

}  // namespace
