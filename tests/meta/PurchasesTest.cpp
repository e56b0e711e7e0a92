// Purchases of the eight packs through the store stand-in: each pack's grant, the buttons' guards, the
// prices, what the store delivers on its own thread (granted on the main thread, once per transaction,
// confirmed only after the grant is saved) and purchases owed across restarts, also after a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "meta/IAPManager.h"
#include "platform/analytics/FakeAnalyticsService.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/store/StandInPurchasingService.h"
#include "tests/meta/MetaFixture.h"

namespace {

// The position in this list is the pack number that BuyProduct and PackGrant take, so its order
// has to match the grant table: pack 2 is "money_13000" and grants 13000 money, pack 6 is
// "karma_700" and grants 700 karma.
const std::vector<std::string> kIds = {"money_1000", "money_6000", "money_13000", "money_28000",
                                       "karma_50",   "karma_300",  "karma_700",   "karma_1500"};

// One device's game: a saved game with 100 money and 10 karma, and the purchase panel's manager.
struct Game {
  GameObject* root = nullptr;
  IAPManager* iap = nullptr;

  // Builds the scene around an inactive panel, because opening the panel starts the store by
  // itself; the caller then picks the moment, by StartStore or by SetActive(true). With a backup
  // save in the prefs the game continues from it, otherwise it begins at 100 money and 10 karma.
  // Calling Open twice on the same prefs therefore acts as a restart.
  static Game Open(bool withPrices) {
    Game game;
    game.root = GameObject::Create("Scene");
    game.root->AddComponent<MainThreadInvoker>();
    GameObject* panel = GameObject::Create("IAP", game.root);
    panel->SetActive(false);
    game.iap = panel->AddComponent<IAPManager>();
    game.iap->iapIds = kIds;
    if (withPrices) {
      for (const std::string& id : kIds)
        game.iap->prices.push_back(GameObject::Create(id, panel)->AddComponent<Text>());
    }
    if (const auto backup = SaveManager::GetBackupSave()) {
      SaveManager::data() = backup;
      DataManager::state() = backup->state.value_or(State{});
    } else {
      SaveManager::data() = SaveData{};
      DataManager::state() = State{};
      DataManager::state().money = 100;
      DataManager::state().karma = 10;
      // Saved at once, so that a later Open on these prefs finds a backup and SavedMoney has a
      // state to read before the first purchase.
      SaveManager::SaveState(DataManager::state(), true);
    }
    return game;
  }
};

class Purchases : public MetaFixture {
 protected:
  std::vector<AnalyticsEvent> events;
  // Declared after `events`: members are destroyed in reverse order, so the subscription goes
  // before the vector its callback fills.
  Subscription eventsHeard{EventsTrackingManager::EventSent(),
                           [this](const AnalyticsEvent& event) { events.push_back(event); }};
  std::thread::id mainThread = std::this_thread::get_id();
  Game game;

  // The base fixture has already built its own scene under `root`; it is destroyed here and
  // replaced by the one from Game::Open, which brings its own MainThreadInvoker. Tests of this
  // class go through `game.root` and must not touch `root`.
  Purchases() {
    services.app().debugBuild = false;
    Configure("[store]\nanswer_seconds = 0.5");
    engine.DestroyImmediate(root);
    game = Game::Open(true);
  }
  // The save is a static that outlives the fixture, so it is emptied here and the next test does
  // not start with this one's game.
  ~Purchases() override { SaveManager::data().reset(); }

  void Configure(const char* toml) { ASSERT_FALSE(services.settings().LoadString(toml).has_value()); }
  StandInPurchasingService& store() { return outside.store(); }
  // The store answers after the configured 0.5 seconds, so 0.6 seconds of engine time are enough
  // for it to become ready. A failed ASSERT leaves just this helper, and the calling test runs on.
  void StartStore() {
    game.iap->StartStore();
    RunFor(0.6);
    ASSERT_TRUE(IAPManager::IsInitialized());
  }
  // Reads the backup instead of DataManager, which shows what a restart would find. It needs a
  // backup that holds a state, since neither is checked.
  std::int32_t SavedMoney() { return SaveManager::GetBackupSave()->state->money; }
  int Confirms() {
    int confirms = 0;
    // rfind with position 0 matches at the start of the string alone, which makes this a prefix
    // test; each match adds 1, so "initialize" and "restore" add nothing.
    for (const auto& call : store().Calls()) confirms += call.rfind("confirm ", 0) == 0;
    return confirms;
  }
};

TEST_F(Purchases, EachPackGrantsItsTableOnTheMainThreadAndIsCompletedOnlyOnceSaved) {
  StartStore();
  for (int pack = 0; pack < IAPManager::PACKS; ++pack) {
    SCOPED_TRACE("pack " + std::to_string(pack));
    const IAPManager::Grant grant = *IAPManager::PackGrant(pack);
    // Money and karma pile up over the eight purchases, so each pack is measured as a difference
    // from the figures just before it.
    const std::int32_t money = DataManager::Money(), karma = DataManager::Karma();
    const std::int32_t startMoney = SaveManager::StartMoney(), startKarma = SaveManager::StartKarma();
    std::vector<std::thread::id> grantThreads;
    Subscription moneySeen{DataManager::MoneyChanged(),
                           [&](std::int32_t) { grantThreads.push_back(std::this_thread::get_id()); }};
    Subscription karmaSeen{DataManager::KarmaChanged(),
                           [&](std::int32_t) { grantThreads.push_back(std::this_thread::get_id()); }};
    bool savedBeforeCompletion = false;
    // This event comes between the save and the completion, the one moment when both can be told
    // apart: the backup must already hold the grant while the store still lists the purchase as
    // owed. After RunFor both steps are over and their order could no longer be seen.
    Subscription granted{IAPManager::PurchaseGranted(), [&](const std::string& id) {
                           EXPECT_EQ(id, kIds[static_cast<std::size_t>(pack)]);
                           savedBeforeCompletion =
                               SavedMoney() == money + grant.money && !store().OwedPurchases().empty();
                         }};
    events.clear();
    game.iap->BuyProduct(pack);
    EXPECT_EQ(IAPManager::index(), pack);
    EXPECT_EQ(game.iap->CurrentID(), kIds[static_cast<std::size_t>(pack)]);
    RunFor(0.6);
    EXPECT_EQ(DataManager::Money() - money, grant.money);
    EXPECT_EQ(DataManager::Karma() - karma, grant.karma);
    EXPECT_EQ(SaveManager::StartMoney() - startMoney, grant.money);
    EXPECT_EQ(SaveManager::StartKarma() - startKarma, grant.karma);
    EXPECT_TRUE(savedBeforeCompletion) << "the store heard of the purchase before its grant was saved";
    EXPECT_TRUE(store().OwedPurchases().empty()) << "not completed";
    // Money and karma changes feed the same vector, so a size of one shows that the pack changed
    // just one of the two, and changed it once.
    ASSERT_EQ(grantThreads.size(), 1u);
    EXPECT_EQ(grantThreads[0], mainThread);
    // The message is built only when the check fails, so events[0] is not read while the vector is
    // empty.
    EXPECT_TRUE(events.empty()) << "the purchase goes to Amplitude alone: " << events[0].name;
    const auto& amplitude = outside.analytics(AnalyticsServiceId::Amplitude).events;
    ASSERT_FALSE(amplitude.empty());
    EXPECT_EQ(amplitude.back().name, "In-App");
    EXPECT_EQ(amplitude.back().parameters, (AnalyticsParameters{{"productId", kIds[static_cast<std::size_t>(pack)]}}));
  }
  // Karma is the first field of Grant and money the second. Pack numbers run from 0 to PACKS - 1,
  // and any number outside gives an empty optional, as 8 and -1 show; the loop above may
  // dereference the result because it stays within that range.
  EXPECT_EQ(*IAPManager::PackGrant(2), (IAPManager::Grant{0, 13000}));
  EXPECT_FALSE(IAPManager::PackGrant(8));
  EXPECT_FALSE(IAPManager::PackGrant(-1));
}

TEST_F(Purchases, ButtonsThatCannotBuyLeaveEverythingAsItWas) {
  const struct {
    const char* name;
    const char* settings;
    bool reachable;
    bool started;
    int pack;
    // The index moves to the chosen pack before the store is asked, so it is 1 even where the
    // purchase then fails. It stays at 3 when the network is unreachable or the pack does not
    // exist.
    int indexAfter;  // index was 3 before
    // Null means that nothing need be logged, and the case checks instead that the store received
    // no call.
    const char* logged;
  } cases[] = {
      {"no reachability", "", false, true, 1, 3, nullptr},
      {"store not started", "", true, false, 1, 1, "BuyProductID FAIL. Not initialized."},
      {"not sold now", "[store]\nunavailable = [\"money_6000\"]", true, true, 1, 1,
       "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"},
      {"no such pack", "", true, true, 8, 3, "BuyProduct: no pack 8"},
      {"cancelled", "[store]\noutcome = \"cancel\"", true, true, 1, 1,
       "OnPurchaseFailed: FAIL. Product: 'money_6000', PurchaseFailureReason: UserCancelled"},
      {"declined", "[store]\noutcome = \"failure\"", true, true, 1, 1,
       "OnPurchaseFailed: FAIL. Product: 'money_6000', PurchaseFailureReason: PaymentDeclined"},
  };
  engine.DestroyImmediate(game.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::Run fresh(1);
    // Each case has its own outside services and so its own record of calls. It has to be read
    // through `here`, because store() goes to the fixture's `outside`.
    ScopedOutsideServices here;
    // The settings object lives through all the cases, so the values a case may change are put
    // back first; otherwise the unavailable product of one case would still be missing in the
    // next.
    Configure("[store]\nunavailable = []\noutcome = \"success\"\nanswer_seconds = 0.5");
    Configure(c.settings);
    game = Game::Open(false);
    if (c.started) StartStore();
    services.app().reachability =
        c.reachable ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
    IAPManager::index() = 3;
    log->Clear();
    // A started store already has calls on record, so the count is compared before and after
    // instead of being expected to be zero.
    const auto callsBefore = here.store().Calls().size();
    game.iap->BuyProduct(c.pack);
    EXPECT_EQ(IAPManager::index(), c.indexAfter);
    RunFor(0.6);
    EXPECT_EQ(DataManager::Money(), 100);
    EXPECT_EQ(SaveManager::StartMoney(), 0);
    if (c.logged) {
      bool found = false;
      for (const auto& line : log->Lines()) found = found || line.text == c.logged;
      EXPECT_TRUE(found) << c.logged;
    } else {
      EXPECT_EQ(here.store().Calls().size(), callsBefore) << "the store was asked";
    }
    services.app().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    engine.DestroyImmediate(game.root);
    SaveManager::data().reset();
    // Without this the next Open would find this case's backup and continue from it instead of
    // starting at 100 money.
    services.prefs().DeleteAll();
  }
  game = Game::Open(false);
}

TEST_F(Purchases, PricesShowOnceTheStoreIsReadyWithThePanelOpenAndNeverOnADesk) {
  Configure("[store.prices]\nmoney_1000 = \"75 ₽\"");
  GameObject* panel = game.iap->gameObject();
  panel->SetActive(true);
  EXPECT_EQ(store().Calls(), std::vector<std::string>{"initialize"}) << "an opened panel starts the store";
  EXPECT_EQ(log->Texts(LogLevel::Info).back(), "initializing");
  EXPECT_EQ(game.iap->prices[0]->text, "");
  RunFor(0.6);
  EXPECT_EQ(game.iap->prices[0]->text, "75 ₽") << "the store became ready while the panel was open";
  EXPECT_EQ(game.iap->prices[7]->text, "$19.99");
  // Emptied by hand, so that the price seen after reopening must have been written again and is
  // not left over from the first opening.
  game.iap->prices[0]->text.clear();
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(game.iap->prices[0]->text, "75 ₽") << "opened again";

  engine.DestroyImmediate(game.root);
  for (const bool web : {false, true}) {
    SCOPED_TRACE(web ? "web build" : "development environment");
    ::Run fresh(1);
    ScopedOutsideServices here;
    // Just one of the two conditions holds in each round: the development environment on a
    // desktop, then a web build outside it. Either must be enough to keep the store from being
    // called, even with StartStore and an opened panel.
    services.app().developmentEnvironment = !web;
    services.app().platform = web ? RuntimePlatform::WebGL : RuntimePlatform::Desktop;
    Game desk = Game::Open(true);
    desk.iap->StartStore();
    desk.iap->gameObject()->SetActive(true);
    RunFor(0.6);
    EXPECT_TRUE(here.store().Calls().empty());
    EXPECT_EQ(desk.iap->prices[0]->text, "");
    engine.DestroyImmediate(desk.root);
  }
  game = Game::Open(false);
}

TEST_F(Purchases, WhatTheStoreStillOwesIsGrantedOnceByItsProductAtTheNextStart) {
  // Plays the store's own memory. It is kept apart from the game's prefs and handed to each new
  // store object, so a purchase outlives the `Run` in which it was made.
  const auto ledger = std::make_shared<MemoryPrefs>();
  const struct {
    const char* name;
    const char* outcome;
  } cases[] = {{"payment pending", "pending"}, {"paid, the game gone before the grant", "success"}};
  engine.DestroyImmediate(game.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ledger->DeleteAll();
    services.prefs().DeleteAll();
    {
      ::Run first(1);
      Configure((std::string("[store]\noutcome = \"") + c.outcome + "\"").c_str());
      OutsideServices::InstallPurchasingStore(std::make_shared<StandInPurchasingService>(ledger));
      Game before = Game::Open(false);
      before.iap->StartStore();
      RunFor(0.6);
      before.iap->BuyProduct(6);
      // The game goes before the store's answer, due 0.5 seconds after the purchase, so the time
      // that follows passes with nobody to grant it and karma stays at 10.
      engine.DestroyImmediate(before.root);
      RunFor(0.6);
      EXPECT_EQ(DataManager::Karma(), 10);
      SaveManager::data().reset();
    }
    Configure("[store]\noutcome = \"success\"");
    // The first start grants the 700 karma; the other two continue from the backup and must still
    // show 710, where a second grant would give 1410.
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      ::Run next(1);
      auto store = std::make_shared<StandInPurchasingService>(ledger);
      OutsideServices::InstallPurchasingStore(store);
      game = Game::Open(false);
      EXPECT_EQ(IAPManager::index(), -1) << "no pack chosen in this run";
      game.iap->StartStore();
      RunFor(0.6);
      EXPECT_EQ(DataManager::Karma(), 10 + 700) << "granted by the product the store delivered, once";
      EXPECT_EQ(DataManager::Money(), 100);
      EXPECT_TRUE(store->OwedPurchases().empty());
      engine.DestroyImmediate(game.root);
      SaveManager::data().reset();
    }
  }
  game = Game::Open(false);
}

TEST_F(Purchases, ADeliveryAgainOrOfAnUnknownProductGrantsNothing) {
  StartStore();
  game.iap->BuyProduct(0);
  RunFor(0.6);
  ASSERT_EQ(DataManager::Money(), 1100);
  ASSERT_EQ(Confirms(), 1);

  // The same transaction once more (a restore, or a store that missed the completion): confirmed only.
  Product again = *IAPManager::storeController()->WithID("money_1000");
  // The transaction's id is whatever follows "confirm " in the latest call, so it has to be taken
  // before the store is asked for anything else.
  again.transactionID = store().Calls().back().substr(std::string("confirm ").size());
  IAPManager::ProcessPurchase(again, IAPManager::storeController());
  EXPECT_EQ(DataManager::Money(), 1100);
  // The repeat is confirmed although it grants nothing: confirmations go from 1 to 2 while money
  // stays at 1100.
  EXPECT_EQ(Confirms(), 2);

  Product stranger;
  stranger.definition.id = "gold_bar";
  stranger.transactionID = "GPA.stranger";
  IAPManager::ProcessPurchase(stranger, IAPManager::storeController());
  EXPECT_EQ(DataManager::Money(), 1100);
  EXPECT_EQ(Confirms(), 2) << "a product of no pack stays pending";
  EXPECT_TRUE(log->Contains(LogLevel::Error, "'gold_bar', which is no pack of this game"));

  // Without a saved game to keep it in, a purchase waits with the store.
  SaveManager::data().reset();
  Product early = *IAPManager::storeController()->WithID("karma_50");
  early.transactionID = "GPA.early";
  IAPManager::ProcessPurchase(early, IAPManager::storeController());
  EXPECT_EQ(DataManager::Karma(), 10);
  // No confirmation may go out here, because the store's pending entry is the one record of a
  // purchase that could not be saved.
  EXPECT_EQ(Confirms(), 2);
  SaveManager::data() = SaveManager::GetBackupSave();

  // A restore asks the store again once it has started afresh.
  game.iap->Restore();
  EXPECT_TRUE(game.iap->restore);
  RunFor(0.6);
  const auto calls = store().Calls();
  // One start came from StartStore and the second from Restore, which sends "restore" only after
  // the new start has been answered.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "initialize"), 2);
  EXPECT_EQ(calls.back(), "restore");
  services.app().reachability = NetworkReachability::NotReachable;
  game.iap->Restore();
  RunFor(0.6);
  EXPECT_EQ(store().Calls().size(), calls.size()) << "no restore without reachability";
}

// A device whose game and store keep their files in `dir`, in this process or a child's.
struct Device {
  ScopedServices services;
  ::Run run{1};
  Engine engine{std::make_unique<VirtualClock>(1.0 / 60.0)};
  std::shared_ptr<StandInPurchasingService> store;
  ScopedOutsideServices outside;
  Game game;

  explicit Device(const std::filesystem::path& dir) {
    services.app().debugBuild = false;
    // Must come before Game::Open, which looks in the prefs for a backup; the store in turn has to
    // be installed before StartStore.
    Services::InstallPrefs(std::make_shared<SqlitePrefs>((dir / "prefs.sqlite").string()));
    store = std::make_shared<StandInPurchasingService>(std::make_shared<SqlitePrefs>((dir / "store.sqlite").string()));
    OutsideServices::InstallPurchasingStore(store);
    (void)services.settings().LoadString("[store]\nanswer_seconds = 0.5");
    engine.AddPump(&OutsideServices::Pump());
    game = Game::Open(false);
    game.iap->StartStore();
    engine.RunFor(0.6);
  }
  ~Device() { SaveManager::data().reset(); }
};

// The child buys pack 2 and kills itself at a chosen moment; the parent then starts the game twice
// on the files left behind. Killed after the save, the grant is in the backup and the store still
// owes it, so the restart must only complete it. Killed before the save, the backup lacks the
// grant and the restart must make it. Both end at 13100 money.
TEST(PurchaseCrash, AKillBetweenGrantAndCompletionGrantsExactlyOnceAfterRestart) {
  ScopedLogCapture log;
  const auto dir = std::filesystem::temp_directory_path() / ("morvane-purchase-crash-" + std::to_string(::getpid()));
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "killed once the grant was saved" : "killed as the grant was made");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // No Device is alive in the parent at this point, so the child opens the database files
    // itself; SQLite connections must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Device device(dir);
      // SIGKILL cannot be caught and runs no destructors, so nothing is tidied up or written late.
      // PurchaseGranted comes after the save, MoneyChanged during the grant itself.
      Subscription kill = saved
                              ? Subscription(IAPManager::PurchaseGranted(), [](const std::string&) { raise(SIGKILL); })
                              : Subscription(DataManager::MoneyChanged(), [](std::int32_t) { raise(SIGKILL); });
      device.game.iap->BuyProduct(2);
      device.engine.RunFor(2);
      // Leaves without running the test framework's exit code in the child; the normal exit status
      // then fails the parent's check for a signal.
      _exit(3);  // never granted
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed at the grant";
    // The first start settles the purchase, the second shows that it is not granted again.
    for (int start = 0; start < 2; ++start) {
      Device device(dir);
      device.engine.RunFor(0.6);
      EXPECT_EQ(DataManager::Money(), 100 + 13000);
      EXPECT_EQ(SaveManager::StartMoney(), 13000);
      EXPECT_TRUE(device.store->OwedPurchases().empty());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
