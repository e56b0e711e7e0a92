// The stand-ins for the advertising service and the purchasing store: every case their settings can
// reach, answered off the main thread on the frame loop's time, and a store that owes what it was paid for
// across restarts until the game confirms it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/StandInRewardedVideoService.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/Services.h"
#include "platform/store/StandInPurchasingService.h"
#include "tests/support/EngineFixture.h"

namespace {

class StandIns : public EngineFixture {
 protected:
  ScopedServices services;
  ScopedOutsideServices outside;
  // Taken on the thread that steps the engine, to tell callbacks that arrive on another one.
  std::thread::id mainThread = std::this_thread::get_id();

  // Loads merge, so keys left out of the text keep what an earlier call gave them. A failed
  // assertion leaves only this function; the test is marked failed but goes on.
  void Configure(const char* toml) { ASSERT_FALSE(services.settings().LoadString(toml).has_value()); }
};

// Settings laid over the defaults, and whether the service then reports its start, fills the
// request and pays the reward.
struct AdCase {
  const char* name;
  const char* settings;
  bool starts;
  bool loads;
  bool pays;
};

TEST_F(StandIns, RewardedVideoReachesEveryCaseItsSettingsName) {
  const AdCase cases[] = {
      {"fills and pays", "", true, true, true},
      {"no fill", "[ads]\nfill_rate = 0", true, false, false},
      {"start fails", "[ads]\ninitialize_fails = true", false, true, true},
      {"closed before the reward", "[ads]\nclosed_before_reward = true", true, true, false},
  };
  for (const AdCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New services for each case, so that no work scheduled by the last one answers in this one.
    ScopedOutsideServices fresh;
    // Written out in full before the case's own settings, because loads merge: the fill_rate of 0
    // from the second case would otherwise still hold in the third.
    Configure(
        "[ads]\nfill_rate = 1\ninitialize_fails = false\nclosed_before_reward = false\n"
        "load_seconds = 2\nvideo_seconds = 5\ninitialize_seconds = 0.5");
    Configure(c.settings);
    auto& ads = fresh.ads();
    // Atomic because the service's thread writes them and this one reads them.
    std::atomic<bool> started = false, paid = false;
    std::atomic<bool> offMain = true;
    ads.Initialize([&] {
      offMain = offMain && std::this_thread::get_id() != mainThread;
      started = true;
    });
    auto video = ads.CreateRewardedVideo("unit");
    video->LoadAd();
    EXPECT_FALSE(video->IsLoaded()) << "a load takes its time";
    // Passes both the start at 0.5 seconds and the load at 2.
    RunFor(2.1);
    EXPECT_EQ(started.load(), c.starts);
    ASSERT_EQ(video->IsLoaded(), c.loads);
    video->OnUserEarnedReward([&] {
      offMain = offMain && std::this_thread::get_id() != mainThread;
      paid = true;
    });
    std::atomic<bool> closed = false, closedAfterReward = false;
    video->OnClosed([&] {
      offMain = offMain && std::this_thread::get_id() != mainThread;
      // Notes at the moment of closing whether the reward had already been settled. In a paying
      // case this is true only if the reward came first; in the others it is true as long as
      // nothing was paid.
      closedAfterReward = paid.load() == c.pays;
      closed = true;
    });
    // Also called when nothing was filled; then neither the reward nor the closing may follow.
    video->Show();
    // Stops just short of the video's 5 seconds; the further 0.2 carries it to 5.1.
    RunFor(4.9);
    EXPECT_FALSE(paid.load()) << "the reward comes at the video's end";
    EXPECT_FALSE(closed.load());
    RunFor(0.2);
    EXPECT_EQ(paid.load(), c.pays);
    EXPECT_EQ(closed.load(), c.loads) << "a shown video closes, watched or not";
    EXPECT_EQ(closedAfterReward.load(), c.loads);
    EXPECT_TRUE(offMain.load()) << "the service answers on a thread of its own";
    EXPECT_FALSE(video->IsLoaded()) << "a video is shown once";
  }
}

TEST_F(StandIns, AFrontEndsPlayerDecidesWhetherTheVideoWasWatched) {
  auto& ads = outside.ads();
  std::vector<std::function<void(bool)>> endings;
  // With a player set, the service no longer times the video itself: it passes the unit, the
  // length and a callback, and waits to be told whether the video was watched to the end.
  ads.SetPlayer([&](const std::string& unit, double seconds, std::function<void(bool)> ended) {
    EXPECT_EQ(unit, "unit");
    EXPECT_EQ(seconds, 5.0);
    endings.push_back(std::move(ended));
  });
  int paid = 0;
  for (const bool watched : {false, true}) {
    auto video = ads.CreateRewardedVideo("unit");
    video->LoadAd();
    RunFor(2.1);
    video->OnUserEarnedReward([&] { ++paid; });
    video->Show();
    ASSERT_FALSE(endings.empty());
    // The last ending belongs to this round's video; the frames after it give the answer time to
    // arrive.
    endings.back()(watched);
    Frames(2);
  }
  EXPECT_EQ(paid, 1) << "closed early pays nothing; watched to the end pays once";
}

TEST_F(StandIns, EachScheduledWorkRunsAtItsOwnTimeWhateverWasScheduledBefore) {
  StandInSchedule& schedule = outside.ads().schedule();
  std::vector<std::string> ran;
  // Due at 5 seconds. The next work is asked for at 1 and due at 2, so at 2.1 it alone has run.
  schedule.OnMainAfter(5, [&] { ran.push_back("late"); });
  RunFor(1);
  schedule.OnMainAfter(1, [&] { ran.push_back("sooner"); });
  RunFor(1.1);
  EXPECT_EQ(ran, std::vector<std::string>{"sooner"}) << "due before the one already waiting";
  schedule.Clear();
  schedule.OnMainAfter(0.5, [&] { ran.push_back("after a clear"); });
  // Runs from 2.1 to 5.6, past the 5 seconds at which the cleared work was due, so its absence is
  // proof and not just a matter of time.
  RunFor(3.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"sooner", "after a clear"})) << "the cleared one never runs";
}

// Records what the store tells the game. The store calls in from a thread of its own, so every
// callback takes the mutex before it touches the lists.
class Listener final : public IStoreListener {
 public:
  // Pending leaves the purchase owed until it is confirmed; Complete settles it at once.
  PurchaseProcessingResult answer = PurchaseProcessingResult::Pending;

  void OnInitialized(std::shared_ptr<IStoreController> c, std::shared_ptr<IExtensionProvider> e) override {
    const std::lock_guard lock(mutex);
    controller = std::move(c);
    extensions = std::move(e);
    threads.push_back(std::this_thread::get_id());
  }
  void OnInitializeFailed(InitializationFailureReason reason) override {
    const std::lock_guard lock(mutex);
    events.push_back("init failed " + std::string(ReasonName(reason)));
  }
  PurchaseProcessingResult ProcessPurchase(const Product& purchase) override {
    const std::lock_guard lock(mutex);
    // Keeps a copy, which tests later hand back to confirm the purchase and use to compare
    // transaction ids.
    purchases.push_back(purchase);
    threads.push_back(std::this_thread::get_id());
    return answer;
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
    const std::lock_guard lock(mutex);
    events.push_back(product.definition.id + " failed " + std::string(ReasonName(reason)));
  }

  std::mutex mutex;
  std::shared_ptr<IStoreController> controller;
  std::shared_ptr<IExtensionProvider> extensions;
  std::vector<Product> purchases;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;
};

ConfigurationBuilder TwoPacks() {
  ConfigurationBuilder builder;
  for (const char* id : {"money_1000", "karma_50"}) {
    builder.AddProduct(id, ProductType::Consumable, {{ConfigurationBuilder::GOOGLE_PLAY, id}});
  }
  return builder;
}

class Store : public StandIns {
 protected:
  // Outlives the single stores: a second store on the same ledger stands for the game's next
  // start.
  std::shared_ptr<MemoryPrefs> ledger = std::make_shared<MemoryPrefs>();

  // A store on the ledger, started for a fresh listener (one run of the game).
  std::shared_ptr<StandInPurchasingService> Start(const std::shared_ptr<Listener>& listener) {
    auto store = std::make_shared<StandInPurchasingService>(ledger);
    OutsideServices::InstallPurchasingStore(store);
    store->Initialize(listener, TwoPacks());
    // Time enough for the start to be answered and for owed purchases to be delivered, so callers
    // may check both right after this returns.
    RunFor(0.6);
    return store;
  }
};

TEST_F(Store, StartsWithPricesAndAvailability) {
  // Only one pack gets a price here, so the other shows the price used when the settings name
  // none.
  Configure("[store]\nunavailable = [\"karma_50\"]\n[store.prices]\nmoney_1000 = \"75 ₽\"");
  auto listener = std::make_shared<Listener>();
  Start(listener);
  ASSERT_TRUE(listener->controller);
  EXPECT_NE(listener->threads.at(0), mainThread);
  const Product* money = listener->controller->WithID("money_1000");
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(money->localizedPriceString, "75 ₽");
  EXPECT_TRUE(money->availableToPurchase);
  EXPECT_FALSE(listener->controller->WithID("karma_50")->availableToPurchase);
  EXPECT_EQ(listener->controller->WithID("karma_50")->localizedPriceString, "$4.99") << "a price of its place";
  EXPECT_EQ(listener->controller->WithID("nothing"), nullptr);

  // An unavailable pack is still listed and may be asked for; the request ends in a failure
  // callback, not in silence.
  listener->controller->InitiatePurchase(*listener->controller->WithID("karma_50"));
  RunFor(0.6);
  EXPECT_EQ(listener->events, std::vector<std::string>{"karma_50 failed ProductUnavailable"});
}

TEST_F(Store, AFailedStartIsTold) {
  Configure("[store]\ninitialize_fails = true");
  auto listener = std::make_shared<Listener>();
  Start(listener);
  // The controller stays null after a failed start, so it must be checked before use.
  EXPECT_FALSE(listener->controller);
  EXPECT_EQ(listener->events, std::vector<std::string>{"init failed PurchasingUnavailable"});
}

// An outcome named in the settings, the failures it reports, and how many purchases reach the
// listener at once and how many at the following start.
struct OutcomeCase {
  const char* outcome;
  std::vector<std::string> events;
  std::size_t deliveredNow;
  std::size_t deliveredAtNextStart;
};

TEST_F(Store, EveryPurchaseOutcome) {
  const OutcomeCase cases[] = {
      {"success", {}, 1, 1},  // not confirmed: owed again at the next start
      {"cancel", {"money_1000 failed UserCancelled"}, 0, 0},
      {"failure", {"money_1000 failed PaymentDeclined"}, 0, 0},
      {"pending", {}, 0, 1},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.outcome);
    // A purchase left unconfirmed by the case before would otherwise be delivered here as well.
    ledger = std::make_shared<MemoryPrefs>();
    Configure((std::string("[store]\noutcome = \"") + c.outcome + "\"").c_str());
    auto listener = std::make_shared<Listener>();
    Start(listener);
    listener->controller->InitiatePurchase(*listener->controller->WithID("money_1000"));
    RunFor(0.6);
    EXPECT_EQ(listener->events, c.events);
    ASSERT_EQ(listener->purchases.size(), c.deliveredNow);
    if (c.deliveredNow) {
      EXPECT_FALSE(listener->purchases[0].transactionID.empty());
      EXPECT_NE(listener->threads.back(), mainThread);
    }

    Configure("[store]\noutcome = \"success\"");
    // Nothing is bought in this second run, so whatever arrives comes from the ledger.
    auto nextRun = std::make_shared<Listener>();
    Start(nextRun);
    ASSERT_EQ(nextRun->purchases.size(), c.deliveredAtNextStart);
    if (c.deliveredAtNextStart) {
      EXPECT_EQ(nextRun->purchases[0].definition.id, "money_1000");
      if (c.deliveredNow) {
        // The repeated delivery keeps its transaction id, which shows it to be the same purchase
        // and not a second one. A pending purchase had no first delivery to compare with.
        EXPECT_EQ(nextRun->purchases[0].transactionID, listener->purchases[0].transactionID);
      }
    }
  }
}

TEST_F(Store, AConfirmedOrCompletedPurchaseIsNoLongerOwed) {
  auto listener = std::make_shared<Listener>();
  auto store = Start(listener);
  const Product& pack = *listener->controller->WithID("money_1000");
  listener->controller->InitiatePurchase(pack);
  // Asked for while the first request is still open: it is refused, and only one purchase is
  // delivered and owed.
  listener->controller->InitiatePurchase(pack);
  RunFor(0.6);
  EXPECT_EQ(listener->events, std::vector<std::string>{"money_1000 failed ExistingPurchasePending"});
  ASSERT_EQ(listener->purchases.size(), 1u);
  EXPECT_EQ(store->OwedPurchases().size(), 1u);
  listener->controller->ConfirmPendingPurchase(listener->purchases[0]);
  EXPECT_TRUE(store->OwedPurchases().empty());

  // With this answer nothing is left owing, without any call to confirm, and the same pack can be
  // bought again under a new transaction id.
  listener->answer = PurchaseProcessingResult::Complete;
  listener->controller->InitiatePurchase(pack);
  RunFor(0.6);
  EXPECT_EQ(listener->purchases.size(), 2u);
  EXPECT_TRUE(store->OwedPurchases().empty());
  EXPECT_NE(listener->purchases[0].transactionID, listener->purchases[1].transactionID);

  auto nextRun = std::make_shared<Listener>();
  Start(nextRun);
  EXPECT_TRUE(nextRun->purchases.empty());
}

TEST_F(Store, RestoreDeliversWhatIsStillOwed) {
  auto listener = std::make_shared<Listener>();
  Start(listener);
  listener->controller->InitiatePurchase(*listener->controller->WithID("karma_50"));
  RunFor(0.6);
  std::atomic<bool> restored = false;
  // Hands the unconfirmed purchase to the same listener once more, so one payment appears twice in
  // its list with one transaction id. A game has to go by that id to avoid granting the pack
  // twice.
  listener->extensions->GooglePlay().RestoreTransactions([&](bool success) { restored = success; });
  RunFor(0.6);
  EXPECT_TRUE(restored.load());
  ASSERT_EQ(listener->purchases.size(), 2u);
  EXPECT_EQ(listener->purchases[1].transactionID, listener->purchases[0].transactionID);
}

}  // namespace
