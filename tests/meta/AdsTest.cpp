// Rewarded videos and the prize counters: the three places pre-loaded in order, a reward that arrives on
// the advertising service's thread and is paid on the main thread, and the hour's cooldown carried over
// stops, pauses, restarts and a device clock set back.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "meta/AdsManager.h"
#include "meta/AdsPrizeCounter.h"
#include "meta/ChangeCharacterController.h"
#include "ostrel/TickingMachine.h"
#include "platform/ads/StandInRewardedVideoService.h"
#include "platform/services/Ticks.h"
#include "tests/meta/MetaFixture.h"

namespace {

// The device clock counts in ticks, so whole seconds are multiplied by this before they are added
// to it.
constexpr std::int64_t SECOND = DateTimeTicks::kTicksPerSecond;

// Sets up a fake device, an empty save and short advertising times, and records the names of the
// analytics events. Tests build the manager and counters they need under the fixture's root and
// then move frames, ticks and the device clock separately.
class AdsTest : public MetaFixture {
 protected:
  // Declared before the subscription on purpose: members are destroyed in reverse order, so the
  // subscription goes before the vector its callback writes to.
  std::vector<std::string> events;
  Subscription eventsHeard{EventsTrackingManager::EventSent(),
                           [this](const AnalyticsEvent& event) { events.push_back(event.name); }};

  AdsTest() {
    // A debug build would swap the three unit ids for the test unit, and the ids given in
    // Manager() would never be seen.
    services.app().debugBuild = false;
    services.app().localNow = DateTimeTicks::FromUnixSeconds(1'767'225'600);  // 2026-01-01
    // The waits in the tests follow from these numbers: 1.1 s is enough for a load, 4.9 s falls
    // just short of a video's end and a further 0.2 s passes it.
    Configure("[ads]\nload_seconds = 1\nvideo_seconds = 5\ninitialize_seconds = 0.5");
    SaveManager::data() = SaveData{};
    DataManager::state() = State{};
  }
  // The save data is static and would otherwise carry over into the next test.
  ~AdsTest() override { SaveManager::data().reset(); }

  // Loading returns an error when the text can't be read, and that fails the test at this point.
  // The assertion needs a function returning void.
  void Configure(const char* toml) { ASSERT_FALSE(services.settings().LoadString(toml).has_value()); }
  // Moves the device's clock alone. No frame runs and no counter ticks, which is how time spent
  // paused or stopped is imitated.
  void ClockForward(std::int64_t seconds) { services.app().localNow += seconds * SECOND; }

  // The object stays inactive until the unit ids are set, because the component starts once it is
  // active and asks for its videos by those ids. The one frame lets that start run, so platform
  // and build flags must be set before this call.
  AdsManager* Manager() {
    GameObject* object = GameObject::Create("Ads", root);
    object->SetActive(false);
    auto* ads = object->AddComponent<AdsManager>();
    ads->karmaAdID = "karma-unit";
    ads->moneyAdID = "money-unit";
    ads->swapAdID = "swap-unit";
    object->SetActive(true);
    Frames(1);
    return ads;
  }

  // Built inactive for the same reason: activating it reads the stored cooldown and sets the
  // button, so its references and the kind of prize must be in place by then. The countdown text
  // is a child of the block and is hidden with it. No frame is needed afterwards.
  AdsPrizeCounter* Counter(bool isKarma) {
    GameObject* object = GameObject::Create(isKarma ? "KarmaPrize" : "MoneyPrize", root);
    object->SetActive(false);
    auto* counter = object->AddComponent<AdsPrizeCounter>();
    counter->button = object->AddComponent<Button>();
    GameObject* block = GameObject::Create("Block", object);
    counter->buttonBlock = block;
    counter->text = GameObject::Create("Countdown", block)->AddComponent<Text>();
    counter->isKarma = isKarma;
    counter->amount = isKarma ? 30 : 500;
    object->SetActive(true);
    return counter;
  }

  // Both signs have to agree: a button that can be pressed under a visible block still counts as
  // locked.
  static bool Unlocked(const AdsPrizeCounter* counter) {
    return counter->button->interactable && !counter->buttonBlock->activeSelf();
  }
};

TEST_F(AdsTest, StartPreloadsMoneyKarmaSwapAndStartsTheServiceOnlyOnADevice) {
  const struct {
    const char* name;
    RuntimePlatform platform;
    bool development;
    bool debug;
    bool starts;
    const char* unit;  // of every place; none: each its own
  } cases[] = {
      {"device", RuntimePlatform::Android, false, false, true, nullptr},
      {"debug build", RuntimePlatform::Android, false, true, true, IRewardedVideoService::TEST_REWARDED_UNIT.data()},
      {"development environment", RuntimePlatform::Desktop, true, false, false, nullptr},
      {"web build", RuntimePlatform::WebGL, false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    // The manager's started flag was true at the end of the first case and must be false again in
    // the second, so the scene, the run and the outside services are all made anew. The new
    // services also begin with an empty call list.
    SCOPED_TRACE(c.name);
    engine.DestroyImmediate(root);
    ::Run fresh(1);
    ScopedOutsideServices outsideHere;
    services.app().platform = c.platform;
    services.app().developmentEnvironment = c.development;
    services.app().debugBuild = c.debug;
    root = GameObject::Create("Scene");
    root->AddComponent<MainThreadInvoker>();
    Manager();
    const std::string money = c.unit ? c.unit : "money-unit";
    const std::string karma = c.unit ? c.unit : "karma-unit";
    const std::string swap = c.unit ? c.unit : "swap-unit";
    // Creating and loading alternate place by place. Loading does not wait for the service to
    // finish starting, and the platforms that never start it make the same requests.
    std::vector<std::string> expected = {"create " + money, "load " + money,  "create " + karma,
                                         "load " + karma,   "create " + swap, "load " + swap};
    // Starting the service has to come before the first video is created.
    if (c.starts) expected.insert(expected.begin(), "initialize");
    EXPECT_EQ(outsideHere.ads().Calls(), expected);
    EXPECT_FALSE(AdsManager::isInitialized()) << "the start completes later, on another thread";
    // Just past the 0.5 s that starting takes.
    RunFor(0.6);
    EXPECT_EQ(AdsManager::isInitialized(), c.starts);
  }
}

TEST_F(AdsTest, AWatchedVideoPaysOnTheMainThreadAndLocksTheButtonForAnHour) {
  Manager();
  AdsPrizeCounter* counter = Counter(true);
  EXPECT_TRUE(Unlocked(counter)) << "never stopped before: unlocked";
  RunFor(1.1);  // the video has loaded
  DataManager::state().karma = 10;
  counter->ShowAdForPrize();
  EXPECT_EQ(events, (std::vector<std::string>{"AdRequested_Karma", "AdShowed_Karma", "AdShowed"}));
  // Together with the next wait this makes 5.1 s, so the end of the five-second video falls
  // between the two checks.
  RunFor(4.9);
  EXPECT_EQ(DataManager::Karma(), 10) << "paid only at the video's end";
  RunFor(0.2);
  EXPECT_EQ(DataManager::Karma(), 40);
  // The save records the prize alone, 30, while the running total goes from 10 to 40.
  EXPECT_EQ(SaveManager::data()->startKarma, 30);
  EXPECT_EQ(SaveManager::data()->startMoney, 0);
  EXPECT_EQ(events.back(), "Watched_Ad_For_Karma");
  EXPECT_FALSE(Unlocked(counter)) << "locked at once, before the next tick";
  // The hour starts at 3600 seconds and the first tick brings it to 3599, shown as 59:59.
  Ostrel::TickingMachine::OneMoreTick();
  EXPECT_EQ(counter->text->text, "59:59");
  // Another 3599 ticks bring the count to 0. Zero still belongs to the locked time, so it takes
  // one tick more to unlock, 3601 in all.
  for (int tick = 0; tick < 3599; ++tick) Ostrel::TickingMachine::OneMoreTick();
  EXPECT_EQ(counter->text->text, "00:00");
  EXPECT_FALSE(Unlocked(counter)) << "00:00 shows before the button unlocks";
  Ostrel::TickingMachine::OneMoreTick();
  EXPECT_TRUE(Unlocked(counter));
}

TEST_F(AdsTest, WithoutAReadyVideoThePrizeIsPaidAtOnce) {
  Manager();
  AdsPrizeCounter* counter = Counter(false);
  DataManager::state().money = 100;
  counter->ShowAdForPrize();  // the pre-loaded video is still loading
  // The payment arrives with the next frame even when no video was shown. 100 and the prize of 500
  // make 600, and no "AdShowed" event is sent.
  Frames(1);
  EXPECT_EQ(DataManager::Money(), 600);
  EXPECT_EQ(SaveManager::data()->startMoney, 500);
  EXPECT_EQ(events, (std::vector<std::string>{"AdRequested_Coins", "Watched_Ad_For_Money"}));

  // Taking the video started the next one: it is ready a load later, and a second request before that
  // has nothing to show either.
  events.clear();
  AdsManager::ShowAd(AdsManager::AdPlace::Coins, [] {});
  EXPECT_EQ(events, std::vector<std::string>{"AdRequested_Coins"});
  RunFor(1.1);
  events.clear();
  AdsManager::ShowAd(AdsManager::AdPlace::Coins, [] {});
  EXPECT_EQ(events, (std::vector<std::string>{"AdRequested_Coins", "AdShowed_Coins", "AdShowed"}));
}

TEST_F(AdsTest, TapsWhileItsVideoPlaysUnseenDoNothingAndOneClosedUnpaidFreesThePlace) {
  // Nothing covers the button while a video plays unseen, as headless: it stays to be tapped.
  Manager();
  AdsPrizeCounter* counter = Counter(false);
  DataManager::state().money = 100;
  RunFor(1.1);  // the video has loaded
  // The video starts here and ends 5 s later. The taps at 0.5 s and 1.6 s cover both ways a second
  // request could go wrong: being paid at once for lack of a ready video, or showing a second one.
  counter->ShowAdForPrize();
  RunFor(0.5);
  counter->ShowAdForPrize();  // the next video is still loading
  RunFor(1.1);
  counter->ShowAdForPrize();  // the next video is ready
  EXPECT_EQ(DataManager::Money(), 100) << "nothing paid before the video's end";
  // 0.5, 1.1 and 3.5 s add up to 5.1 s, just past the video's end.
  RunFor(3.5);
  EXPECT_EQ(DataManager::Money(), 600);
  // Long enough for a second five-second video to end and pay, had one of the taps started it.
  RunFor(6);
  EXPECT_EQ(DataManager::Money(), 600) << "one video watched, one prize";
  EXPECT_EQ(SaveManager::data()->startMoney, 500);
  EXPECT_EQ(events,
            (std::vector<std::string>{"AdRequested_Coins", "AdShowed_Coins", "AdShowed", "Watched_Ad_For_Money"}));
  EXPECT_FALSE(Unlocked(counter));

  // A video closed before its reward pays nothing and leaves the place free for the next one.
  events.clear();
  Configure("[ads]\nclosed_before_reward = true");
  // The reward callback must not run at all, so running it is itself the failure.
  AdsManager::ShowAd(AdsManager::AdPlace::Karma, [] { ADD_FAILURE() << "paid for a video closed early"; });
  RunFor(5.5);
  Configure("[ads]\nclosed_before_reward = false");
  int paid = 0;
  AdsManager::ShowAd(AdsManager::AdPlace::Karma, [&] { ++paid; });
  // Outlasts the video, so the callback has run while the local counter it refers to still exists.
  RunFor(5.5);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"AdRequested_Karma", "AdShowed_Karma", "AdShowed", "AdRequested_Karma",
                                              "AdShowed_Karma", "AdShowed"}));
}

TEST_F(AdsTest, WithoutAnAdvertisingServiceTwoTapsBeforeTheNextFramePayOnce) {
  // The page has no advertising service: no video is ever ready, so each prize is paid at once.
  OutsideServices::InstallRewardedVideo(std::make_shared<NoRewardedVideoService>());
  services.app().platform = RuntimePlatform::WebGL;
  Manager();
  AdsPrizeCounter* counter = Counter(true);
  DataManager::state().karma = 10;
  // Far longer than a load takes elsewhere, to show that waiting brings no video here.
  RunFor(3);
  counter->ShowAdForPrize();
  // The first prize is still on its way to the next frame, so the button is not yet locked by it.
  // The second tap must be dropped all the same: karma goes from 10 to 40, not 70, and one request
  // is recorded.
  counter->ShowAdForPrize();
  Frames(1);
  EXPECT_EQ(DataManager::Karma(), 40);
  EXPECT_FALSE(Unlocked(counter));
  counter->ShowAdForPrize();  // locked
  Frames(2);
  EXPECT_EQ(DataManager::Karma(), 40);
  EXPECT_EQ(events, (std::vector<std::string>{"AdRequested_Karma", "Watched_Ad_For_Karma"}));
  // Having no advertising service is a normal state and must not fill the log.
  EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(AdsTest, TheCooldownResumesFromWhatWasStoredAndTheDeviceClock) {
  // What remains is the stored seconds less the time since the stored moment: 1200 - 1000 = 200.
  // The first tick follows at once and shows 199 as 03:19. A clock set back makes the elapsed time
  // negative, so 100 becomes 150. Values outside 0 to 3600 and moments that can't be read give an
  // unlocked button instead of a long or endless wait.
  const struct {
    const char* name;
    const char* remain;  // none: never stored
    std::int64_t stoppedSecondsAgo;
    const char* lastActualized;  // as stored; none: the moment above
    int resumedAt;
    const char* shown;  // after the first tick; none: unlocked
  } cases[] = {
      {"stopped with 1200 s left, 1000 s ago", "1200", 1000, nullptr, 200, "03:19"},
      {"clock set back by 50 s", "100", -50, nullptr, 150, "02:29"},
      {"more than an hour stored", "3601", 0, nullptr, 0, nullptr},
      {"negative stored", "-5", 0, nullptr, 0, nullptr},
      {"the hour has passed", "3600", 3600, nullptr, 0, nullptr},
      {"first run", nullptr, 0, nullptr, 0, nullptr},
      {"unreadable moment", "600", 0, "yesterday", 0, nullptr},
      {"moment past the calendar", "600", 0, "-9223372036854775808", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves nothing of the previous case behind, which the first-run case depends on.
    services.prefs().DeleteAll();
    // The keys end in "False" because the counter built below is not the karma one.
    if (c.remain) services.prefs().SetInt("RemainFalse", std::stoi(c.remain));
    if (c.remain) {
      services.prefs().SetString("lastActualizedFalse",
                                 c.lastActualized
                                     ? std::string(c.lastActualized)
                                     : std::to_string(services.app().localNow - c.stoppedSecondsAgo * SECOND));
    }
    AdsPrizeCounter* counter = Counter(false);
    if (c.shown) {
      // Activating the counter already takes the first tick, hence one less than the resumed
      // value.
      EXPECT_EQ(counter->secondsRemain, c.resumedAt - 1);
      EXPECT_EQ(counter->text->text, c.shown);
      EXPECT_FALSE(Unlocked(counter));
    } else {
      EXPECT_EQ(counter->secondsRemain, 0);
      EXPECT_TRUE(Unlocked(counter));
    }
    // Removed at once, so that the next case's counter is the only one using these keys.
    engine.DestroyImmediate(counter->gameObject());
  }
}

TEST_F(AdsTest, DisablePauseAndRestartEachKeepTheCountdownGoing) {
  AdsPrizeCounter* counter = Counter(true);
  counter->ResetTime();
  Ostrel::TickingMachine::OneMoreTick();
  ASSERT_EQ(counter->secondsRemain, 3599);

  // Stopping the counter is what stores the remaining seconds and the moment, both checked below.
  counter->gameObject()->SetActive(false);
  EXPECT_EQ(services.prefs().GetInt("RemainTrue"), 3599);
  EXPECT_EQ(services.prefs().GetString("lastActualizedTrue"), std::to_string(services.app().localNow));
  EXPECT_FALSE(services.prefs().HasKey("RemainFalse")) << "each kind of prize has its own pair";
  Ostrel::TickingMachine::OneMoreTick();
  EXPECT_EQ(counter->secondsRemain, 3599) << "a stopped counter does not tick";
  ClockForward(600);
  counter->gameObject()->SetActive(true);
  // 3599 - 600 = 2999, less the tick taken on starting again.
  EXPECT_EQ(counter->secondsRemain, 2998);

  engine.SetApplicationPaused(true);
  ClockForward(1000);
  engine.SetApplicationPaused(false);
  // A pause works like a stop: 2998 - 1000 = 1998, less one tick.
  EXPECT_EQ(counter->secondsRemain, 1997);

  // A resume with no pause before it: still one second a tick.
  engine.SetApplicationPaused(false);
  // Read after the extra resume, so the check sees the next tick alone. Had the resume made the
  // counter tick twice over, this would drop by 2.
  const int before = counter->secondsRemain;
  Ostrel::TickingMachine::OneMoreTick();
  EXPECT_EQ(counter->secondsRemain, before - 1);

  // The next run's counter takes up where this one stopped.
  counter->gameObject()->SetActive(false);
  engine.DestroyImmediate(counter->gameObject());
  ClockForward(100);
  AdsPrizeCounter* next = Counter(true);
  // One tick before the stop, 100 seconds while no counter existed, and one tick as the new
  // counter starts.
  EXPECT_EQ(next->secondsRemain, before - 1 - 100 - 1);
}

TEST_F(AdsTest, TheCharacterChangeWaitsForTheServiceThenForItsVideosRewardOnTheMainThread) {
  // The service starts on this platform, and the character change waits for that start.
  services.app().platform = RuntimePlatform::Android;
  Manager();
  auto* change = root->AddComponent<ChangeCharacterController>();
  std::vector<std::thread::id> rewarded;
  // Notes the thread each reward arrives on, since the reward first comes in on the service's own
  // thread.
  change->onReward.Add([&] { rewarded.push_back(std::this_thread::get_id()); });
  change->ShowAdAndSetMode();
  EXPECT_TRUE(events.empty()) << "the service has not started yet";
  // Covers both the 0.5 s start and the 1 s load, so this time the request finds a video ready.
  RunFor(1.1);  // started, and the swap video loaded
  change->ShowAdAndSetMode();
  EXPECT_EQ(events, (std::vector<std::string>{"AdRequested_Swap", "AdShowed_Swap", "AdShowed"}));
  RunFor(4.9);
  EXPECT_TRUE(rewarded.empty()) << "changed before the video's end";
  RunFor(0.2);
  ASSERT_EQ(rewarded.size(), 1u);
  EXPECT_EQ(rewarded[0], std::this_thread::get_id());
  EXPECT_EQ(events.back(), "Profile_Changed");
}

}  // namespace
