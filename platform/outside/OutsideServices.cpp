/*
 * Holds the installed outside services in one Set and hands them out by reference, building this
 * machine's own on first request. One mutex guards the Set and the cached list of what the frame
 * loop pumps, and whatever fills or replaces a slot drops that list. Pumping and flushing work on
 * copies taken under the lock, so the services run with it released. ScopedOutsideServices saves
 * the whole Set, installs doubles and puts the saved one back when it ends.
 */
#include "platform/outside/OutsideServices.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/ads/StandInRewardedVideoService.h"
#include "platform/analytics/AnalyticsCollector.h"
#include "platform/analytics/FakeAnalyticsService.h"
#include "platform/analytics/LocalAnalyticsService.h"
#include "platform/crash/FakeCrashReporter.h"
#include "platform/crash/FileCrashReporter.h"
#include "platform/gameservice/FakeGameService.h"
#include "platform/gameservice/HttpGameService.h"
#include "platform/page/FakeHostPage.h"
#include "platform/remoteconfig/FakeRemoteConfig.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/Services.h"
#include "platform/store/StandInPurchasingService.h"
#ifndef __EMSCRIPTEN__
#include "platform/services/SqlitePrefs.h"
#endif

namespace {

std::mutex mutex;
OutsideServices::Set& Installed() {
  static OutsideServices::Set set;
  return set;
}

// What the frame loop pumps: the stand-ins' schedules and the analytics services, found again only after
// the installed services changed, since the pump asks at every frame. It holds the services it pumps, so
// an answer that replaces one does not pull it away mid-pump.
struct Pumped {
  // Shares that keep the raw pointers below valid for as long as this list lives.
  std::vector<std::shared_ptr<void>> owners;
  std::vector<StandInSchedule*> schedules;
  std::vector<IAnalyticsService*> analytics;
};
std::shared_ptr<const Pumped>& PumpedNow() {
  Installed();  // made first, so what the pump holds goes before the services at the program's end
  static std::shared_ptr<const Pumped> pumped;
  return pumped;
}

// The installed services, to be changed: what the pump found is dropped. Called under the lock.
OutsideServices::Set& Changing() {
  PumpedNow().reset();
  return Installed();
}

std::shared_ptr<const Pumped> FindPumped(const OutsideServices::Set& set) {
  auto pumped = std::make_shared<Pumped>();
  // The cast gives null for an empty slot as well as for another implementation, so both are
  // passed over.
  if (auto* ads = dynamic_cast<StandInRewardedVideoService*>(set.rewardedVideo.get())) {
    pumped->owners.push_back(set.rewardedVideo);
    pumped->schedules.push_back(&ads->schedule());
  }
  if (auto* store = dynamic_cast<StandInPurchasingService*>(set.purchasingStore.get())) {
    pumped->owners.push_back(set.purchasingStore);
    pumped->schedules.push_back(&store->schedule());
  }
  for (const auto& analytics : set.analytics) {
    if (!analytics) continue;
    pumped->owners.push_back(analytics);
    pumped->analytics.push_back(analytics.get());
  }
  return pumped;
}

// Returns the service in the slot, making a Real if it is empty. Real's constructor runs under the
// lock, so it must not call an accessor that takes the lock again. The reference holds no share:
// it stays good only while the service is owned elsewhere, so it should not be kept across an
// install.
template <class T, class Real>
T& Get(std::shared_ptr<T>& slot) {
  const std::lock_guard lock(mutex);
  if (!slot) {
    PumpedNow().reset();
    slot = std::make_shared<Real>();
  }
  return *slot;
}

// The store's ledger follows the game's preferences: a file beside theirs, or in memory where theirs are.
std::shared_ptr<IPrefs> StoreLedger() {
#ifdef __EMSCRIPTEN__
  return std::make_shared<MemoryPrefs>();
#else
  // Decided once, when the store is built: preferences installed later do not move the ledger.
  if (!dynamic_cast<SqlitePrefs*>(&Services::Prefs())) return std::make_shared<MemoryPrefs>();
  return std::make_shared<SqlitePrefs>(Services::Paths().persistentDataPath() + "/store.sqlite");
#endif
}

// Pumps the stand-ins among the installed services; doubles of other kinds answer on their own.
class StandInPump final : public IFramePump {
 public:
  void Pump() override {
    std::shared_ptr<const Pumped> pumped;
    {
      const std::lock_guard lock(mutex);
      std::shared_ptr<const Pumped>& found = PumpedNow();
      if (!found) found = FindPumped(Installed());
      // Copying the pointer lets the lock go before any answer runs, so an answer may call the
      // accessors or install services. A service replaced meanwhile still gets its turn in this
      // pump; its successor joins at the next.
      pumped = found;
    }
    for (StandInSchedule* schedule : pumped->schedules) schedule->Pump();
    for (IAnalyticsService* analytics : pumped->analytics) analytics->FlushDue();
  }
  bool HasPendingWork() const override { return false; }
  void WaitForWork(std::chrono::milliseconds) override {}
};

// The collector client that the settings ask for, or none.
std::shared_ptr<AnalyticsCollector> MakeCollector() {
  const Settings& settings = Services::GetSettings();
  std::string url = settings.GetString("analytics.collector_url");
  if (url == "game-server") url = settings.GetString("server.api_url");
  // An empty address, the game server's included, means no collector; the services then get a null
  // one.
  if (url.empty()) return nullptr;
  AnalyticsCollector::Options options;
  options.url = url;
  options.token = settings.GetString("analytics.collector_token", settings.GetString("server.api_token"));
  // Raised to at least 1 before the cast: a setting of -5 becomes 1, where the bare cast would
  // give a huge unsigned count.
  options.batchEvents =
      static_cast<std::size_t>(std::max<std::int64_t>(1, settings.GetInt("analytics.batch_events", 200)));
  options.queueLimit =
      static_cast<std::size_t>(std::max<std::int64_t>(1, settings.GetInt("analytics.queue_limit", 20000)));
  options.flushSeconds = settings.GetDouble("analytics.flush_seconds", 2);
  return std::make_shared<AnalyticsCollector>(std::move(options));
}

}  // namespace

ICrashReporter& OutsideServices::CrashReporter() {
  return Get<ICrashReporter, FileCrashReporter>(Installed().crashReporter);
}
IRemoteConfig& OutsideServices::RemoteConfig() {
  return Get<IRemoteConfig, HttpRemoteConfig>(Installed().remoteConfig);
}
IGameService& OutsideServices::GameService() { return Get<IGameService, HttpGameService>(Installed().gameService); }
IHostPage& OutsideServices::HostPage() { return Get<IHostPage, NoHostPage>(Installed().hostPage); }
IRewardedVideoService& OutsideServices::RewardedVideo() {
  return Get<IRewardedVideoService, StandInRewardedVideoService>(Installed().rewardedVideo);
}
IPurchasingService& OutsideServices::PurchasingStore() {
  // Get builds a Real without arguments, and this store needs its ledger, so the same steps are
  // written out.
  const std::lock_guard lock(mutex);
  auto& slot = Installed().purchasingStore;
  if (!slot) {
    PumpedNow().reset();
    slot = std::make_shared<StandInPurchasingService>(StoreLedger());
  }
  return *slot;
}
IFramePump& OutsideServices::Pump() {
  static StandInPump pump;
  return pump;
}

IAnalyticsService& OutsideServices::Analytics(AnalyticsServiceId id) {
  const std::lock_guard lock(mutex);
  OutsideServices::Set& set = Installed();
  auto& slot = set.analytics[static_cast<std::size_t>(id)];
  if (!slot) {
    PumpedNow().reset();
    // The flag tells "looked, and no collector wanted" from "not looked yet", so the settings are
    // read once for the Set even when the result is null. With no address set and one service
    // after another asked for, only the first calls MakeCollector.
    if (!set.collectorChecked) {
      set.collector = MakeCollector();
      set.collectorChecked = true;
    }
    slot = std::make_shared<LocalAnalyticsService>(id, set.collector);
  }
  return *slot;
}

void OutsideServices::FlushAnalytics() {
  // Walks a copy of the Set, so Flush runs without the lock. Slots never filled are skipped, not
  // built.
  for (const auto& analytics : Current().analytics) {
    if (analytics) analytics->Flush();
  }
}

std::shared_ptr<AnalyticsCollector> OutsideServices::Collector() {
  const std::lock_guard lock(mutex);
  return Installed().collector;
}

void OutsideServices::InstallAnalytics(AnalyticsServiceId id, std::shared_ptr<IAnalyticsService> service) {
  const std::lock_guard lock(mutex);
  // The collector and its flag stay as they are: after a null install, the next request builds a
  // service on the same collector.
  Changing().analytics[static_cast<std::size_t>(id)] = std::move(service);
}

void OutsideServices::InstallCrashReporter(std::shared_ptr<ICrashReporter> reporter) {
  const std::lock_guard lock(mutex);
  Changing().crashReporter = std::move(reporter);
}
void OutsideServices::InstallRemoteConfig(std::shared_ptr<IRemoteConfig> config) {
  const std::lock_guard lock(mutex);
  Changing().remoteConfig = std::move(config);
}
void OutsideServices::InstallGameService(std::shared_ptr<IGameService> service) {
  const std::lock_guard lock(mutex);
  Changing().gameService = std::move(service);
}
void OutsideServices::InstallHostPage(std::shared_ptr<IHostPage> page) {
  const std::lock_guard lock(mutex);
  Changing().hostPage = std::move(page);
}

void OutsideServices::InstallRewardedVideo(std::shared_ptr<IRewardedVideoService> service) {
  const std::lock_guard lock(mutex);
  Changing().rewardedVideo = std::move(service);
}
void OutsideServices::InstallPurchasingStore(std::shared_ptr<IPurchasingService> store) {
  const std::lock_guard lock(mutex);
  Changing().purchasingStore = std::move(store);
}

// The copy shares the services and leaves empty slots empty, so taking it builds nothing.
OutsideServices::Set OutsideServices::Current() {
  const std::lock_guard lock(mutex);
  return Installed();
}
void OutsideServices::InstallAll(Set set) {
  const std::lock_guard lock(mutex);
  // Replaces the collector and its flag too, unlike the single installs.
  Changing() = std::move(set);
}

ScopedOutsideServices::ScopedOutsideServices()
    : previous_(OutsideServices::Current()),
      crashReporter_(std::make_shared<FakeCrashReporter>()),
      remoteConfig_(std::make_shared<FakeRemoteConfig>()),
      gameService_(std::make_shared<FakeGameService>()),
      hostPage_(std::make_shared<FakeHostPage>()),
      ads_(std::make_shared<StandInRewardedVideoService>()),
      store_(std::make_shared<StandInPurchasingService>(std::make_shared<MemoryPrefs>())) {
  OutsideServices::Set set{crashReporter_, remoteConfig_, gameService_, hostPage_, ads_, store_};
  for (std::size_t i = 0; i < analytics_.size(); ++i) {
    analytics_[i] = std::make_shared<FakeAnalyticsService>();
    set.analytics[i] = analytics_[i];
  }
  // Marks the collector as settled at null, so an analytics service rebuilt within the scope reads
  // no collector settings and feeds no collector.
  set.collectorChecked = true;
  OutsideServices::InstallAll(std::move(set));
}

// Scopes must end in reverse order, since each puts back what it found at its start.
ScopedOutsideServices::~ScopedOutsideServices() { OutsideServices::InstallAll(previous_); }
