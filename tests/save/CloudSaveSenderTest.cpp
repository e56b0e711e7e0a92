// The way of the save text to the cloud: what quitting lets finish with no frame left, what a failed
// write keeps and when it goes again, what the next start sends, and that an older text never lands
// over a newer one.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "save/AutoSave.h"
#include "save/CloudBehindMarker.h"
#include "save/CloudSaveSender.h"
#include "save/Raw.h"
#include "tests/save/SaveFixture.h"

namespace {

class CloudSaveSenderTest : public SaveFixture {
 protected:
  CloudSaveSenderTest() {
    UseCloud();
    CloudSaveSender::BehindChanged().Add([this](bool behind) { behindSeen.push_back(behind); });
  }

  // The money of the save in the user's node, or -1 when there is none.
  int NodeMoney() {
    const auto found = nodes.find("Saves/u1");
    if (found == nodes.end()) return -1;
    const auto raw = ReadJson<Raw>(found->second);
    if (!raw.Ok() || !raw->data) return -1;
    const auto save = SaveText::Decode(*raw->data);
    return save && save->state ? save->state->money : -1;
  }
  bool Pending() const { return services.prefs().HasKey(CloudSaveSender::kPendingKey); }

  std::vector<bool> behindSeen;
};

TEST_F(CloudSaveSenderTest, QuittingLetsTheForcedSaveLandWithNoFrameLeft) {
  SaveManager::data() = SampleSave(0, 0, "alive", 640);
  GameObject::Create("AutoSave")->AddComponent<AutoSave>();
  Frames(1);
  // The front-ends run no frame once quitting is asked: what is on its way goes by the drain alone.
  engine.Quit();
  ASSERT_TRUE(engine.quitRequested());
  EXPECT_EQ(NodeMoney(), -1) << "the write is on its way, not answered";
  EXPECT_TRUE(CloudSaveSender::Drain(std::chrono::seconds(3)));
  EXPECT_EQ(NodeMoney(), 640);
  EXPECT_FALSE(Pending());
  EXPECT_FALSE(CloudSaveSender::Behind());
}

TEST_F(CloudSaveSenderTest, ADrainThatCannotSendSaysWhatIsLeftAndKeepsItPending) {
  cloudDown = true;
  SaveManager::data() = SampleSave(0, 0, "alive", 640);
  SaveManager::Save(true);
  EXPECT_FALSE(CloudSaveSender::Drain(std::chrono::seconds(3)));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "The cloud save of Saves/u1 was not sent before quitting"));
  EXPECT_TRUE(Pending()) << "the next start sends it";
  EXPECT_TRUE(CloudSaveSender::Behind());
}

TEST_F(CloudSaveSenderTest, AFailedWriteIsRetriedWithGrowingPausesUntilItLands) {
  GameObject::Create("AutoSave")->AddComponent<AutoSave>();
  cloudDown = true;
  SaveManager::data() = SampleSave(0, 0, "alive", 310);
  SaveManager::Save(true);
  Frames(2);
  EXPECT_TRUE(CloudSaveSender::Behind());
  EXPECT_EQ(behindSeen, std::vector<bool>{true});
  EXPECT_TRUE(Pending());

  // The pauses double from the first: writes at about 0, 2 and 6 seconds within 7 seconds.
  RunFor(7);
  EXPECT_EQ(Writes().size(), 3u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "retrying in 4 s"));

  cloudDown = false;
  RunFor(9);
  EXPECT_EQ(NodeMoney(), 310);
  EXPECT_FALSE(CloudSaveSender::Behind());
  EXPECT_EQ(behindSeen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Pending());
  const std::size_t writes = Writes().size();
  RunFor(70);
  EXPECT_EQ(Writes().size(), writes) << "a write that landed is not sent again";
}

TEST_F(CloudSaveSenderTest, TheMarkerShowsWhileTheCloudCopyIsBehind) {
  GameObject::Create("AutoSave")->AddComponent<AutoSave>();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->SetActive(false);
  GameObject* marker = GameObject::Create("CloudBehind", canvas);
  canvas->AddComponent<CloudBehindMarker>()->marker = marker;
  canvas->SetActive(true);
  EXPECT_FALSE(marker->activeSelf());

  cloudDown = true;
  SaveManager::data() = SampleSave(0, 0, "alive", 5);
  SaveManager::Save(true);
  Frames(2);
  EXPECT_TRUE(marker->activeSelf());
  cloudDown = false;
  RunFor(3);
  EXPECT_FALSE(marker->activeSelf()) << "gone once the retry landed";
}

TEST_F(CloudSaveSenderTest, ALaterSaveWaitsForTheOneOnItsWay) {
  SaveManager::data() = SampleSave(0, 0, "alive", 1);
  SaveManager::Save(true);
  SaveManager::data()->state->money = 2;
  SaveManager::Save(true);
  SaveManager::data()->state->money = 3;
  SaveManager::Save(true);
  EXPECT_EQ(Writes().size(), 1u) << "one write at a time";
  Frames(3);
  EXPECT_EQ(Writes().size(), 2u) << "the newest text replaced the one waiting";
  EXPECT_EQ(NodeMoney(), 3);
  EXPECT_FALSE(Pending());
}

TEST_F(CloudSaveSenderTest, TheNextStartSendsWhatTheLastRunLeftPending) {
  // The last run marked its write and was killed before the answer.
  SaveData left = SampleSave(77, 500, "alive", 920);
  services.prefs().SetString(SaveManager::backupKey, WriteJson(left));
  services.prefs().SetString(CloudSaveSender::kPendingKey, "Saves/u1");
  EXPECT_TRUE(CloudSaveSender::Behind()) << "the marker shows from the start";
  Load();
  EXPECT_EQ(scenes, std::vector<int>{2});
  EXPECT_EQ(NodeMoney(), 920);
  EXPECT_FALSE(Pending());
  EXPECT_FALSE(CloudSaveSender::Behind());
}

TEST_F(CloudSaveSenderTest, AStartWithNothingPendingSendsNothing) {
  services.prefs().SetString(SaveManager::backupKey, WriteJson(SampleSave(77, 500)));
  Load();
  EXPECT_TRUE(Writes().empty());
  EXPECT_FALSE(CloudSaveSender::Behind());
}

// A sign-in whose held token the database refuses before its time: a fresh one is asked for once.
class RefusedTokenAuth : public ICloudAuth {
 public:
  std::optional<CloudUser> CurrentUser() const override { return CloudUser{"u1", token}; }
  void SignInWithServerAuthCode(std::string, std::function<void(const SignInOutcome&)>) override {}
  void GetIdToken(bool forceRefresh, TokenCallback done) override {
    if (forceRefresh) {
      ++refreshes;
      if (renews) token = "fresh";
    }
    if (!renews && forceRefresh) return done(std::nullopt, "refused");
    done(token, {});
  }
  std::string token = "stale";
  bool renews = true;
  int refreshes = 0;
};

TEST_F(CloudSaveSenderTest, ARefusedTokenIsRenewedOnceAndTheWriteSentOnceMore) {
  for (const bool renews : {true, false}) {
    SCOPED_TRACE(renews ? "renewed" : "not renewed");
    nodes.clear();
    auto refused = std::make_shared<RefusedTokenAuth>();
    refused->renews = renews;
    DatabaseHandler::Database(std::make_shared<FireDatabase>(CloudDatabase{kDatabaseUrl, refused}));
    int puts = 0;
    services.http().SetHandler([&](const HttpRequest& request) {
      ++puts;
      if (request.url.find("auth=fresh") == std::string::npos) return FakeHttp::Answer(401, "{\"error\":\"expired\"}");
      nodes["Saves/u1"] = request.body;
      return FakeHttp::Answer(200, request.body);
    });
    SaveManager::data() = SampleSave(0, 0, "alive", 55);
    SaveManager::Save(true);
    Frames(3);
    EXPECT_EQ(refused->refreshes, 1);
    EXPECT_EQ(puts, renews ? 2 : 1);
    EXPECT_EQ(NodeMoney(), renews ? 55 : -1);
    EXPECT_EQ(CloudSaveSender::Behind(), !renews);
  }
}

}  // namespace
