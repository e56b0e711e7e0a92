// The outside services that the game reaches beside the basic ones of Services.h: the crash-report log,
// the remote values, the game service, the web page hosting the game, the advertising service and the
// purchasing store. Each starts as the implementation of this
// machine (built on the installed basic services, so it writes through their files and HTTP client); tests install
// doubles.
#pragma once

#include <array>
#include <memory>

#include "platform/ads/IRewardedVideoService.h"
#include "platform/analytics/IAnalyticsService.h"
#include "platform/crash/ICrashReporter.h"
#include "platform/engine/FramePump.h"
#include "platform/gameservice/IGameService.h"
#include "platform/page/IHostPage.h"
#include "platform/remoteconfig/IRemoteConfig.h"
#include "platform/store/IPurchasingStore.h"

class AnalyticsCollector;
class FakeAnalyticsService;
class FakeCrashReporter;
class FakeGameService;
class FakeHostPage;
class FakeRemoteConfig;
class StandInPurchasingService;
class StandInRewardedVideoService;

class OutsideServices {
 public:
  static ICrashReporter& CrashReporter();
  static IRemoteConfig& RemoteConfig();
  static IGameService& GameService();
  // Outside a page: NoHostPage.
  static IHostPage& HostPage();
  // This machine's stand-ins (StandInRewardedVideoService, StandInPurchasingService, whose ledger is
  // "store.sqlite" in the data folder).
  static IRewardedVideoService& RewardedVideo();
  static IPurchasingService& PurchasingStore();
  // The frame loop's pump of the installed stand-ins' answers.
  static IFramePump& Pump();
  // The analytics services. On this machine each writes its journal in the data folder and, with the
  // setting "analytics.collector_url" (an address, or "game-server" for the game server's own), feeds the
  // collector client that all of them share.
  static IAnalyticsService& Analytics(AnalyticsServiceId id);
  // The collector client, once an analytics service of this machine has set it up; null without one.
  static std::shared_ptr<AnalyticsCollector> Collector();
  // Every analytics service writes what it keeps for a moment now (the end of a run).
  static void FlushAnalytics();

  // Each replaces one service; a null pointer puts a fresh one of this machine back.
  static void InstallCrashReporter(std::shared_ptr<ICrashReporter> reporter);
  static void InstallRemoteConfig(std::shared_ptr<IRemoteConfig> config);
  static void InstallGameService(std::shared_ptr<IGameService> service);
  static void InstallHostPage(std::shared_ptr<IHostPage> page);
  static void InstallRewardedVideo(std::shared_ptr<IRewardedVideoService> service);
  static void InstallPurchasingStore(std::shared_ptr<IPurchasingService> store);
  static void InstallAnalytics(AnalyticsServiceId id, std::shared_ptr<IAnalyticsService> service);

  struct Set {
    std::shared_ptr<ICrashReporter> crashReporter;
    std::shared_ptr<IRemoteConfig> remoteConfig;
    std::shared_ptr<IGameService> gameService;
    std::shared_ptr<IHostPage> hostPage;
    std::shared_ptr<IRewardedVideoService> rewardedVideo;
    std::shared_ptr<IPurchasingService> purchasingStore;
    std::array<std::shared_ptr<IAnalyticsService>, kAnalyticsServices.size()> analytics{};
    std::shared_ptr<AnalyticsCollector> collector;
    bool collectorChecked = false;
  };
  static Set Current();
  static void InstallAll(Set set);
};

// For tests: installs doubles for the scope and puts the previous services back afterwards.
class ScopedOutsideServices {
 public:
  ScopedOutsideServices();
  ~ScopedOutsideServices();
  ScopedOutsideServices(const ScopedOutsideServices&) = delete;
  ScopedOutsideServices& operator=(const ScopedOutsideServices&) = delete;

  FakeCrashReporter& crashReporter() const { return *crashReporter_; }
  FakeRemoteConfig& remoteConfig() const { return *remoteConfig_; }
  FakeGameService& gameService() const { return *gameService_; }
  FakeHostPage& hostPage() const { return *hostPage_; }
  // The stand-ins, the store's ledger in memory; the frame loop pumps them through OutsideServices::Pump.
  StandInRewardedVideoService& ads() const { return *ads_; }
  StandInPurchasingService& store() const { return *store_; }
  FakeAnalyticsService& analytics(AnalyticsServiceId id) const { return *analytics_[static_cast<std::size_t>(id)]; }

 private:
  OutsideServices::Set previous_;
  std::shared_ptr<FakeCrashReporter> crashReporter_;
  std::shared_ptr<FakeRemoteConfig> remoteConfig_;
  std::shared_ptr<FakeGameService> gameService_;
  std::shared_ptr<FakeHostPage> hostPage_;
  std::shared_ptr<StandInRewardedVideoService> ads_;
  std::shared_ptr<StandInPurchasingService> store_;
  std::array<std::shared_ptr<FakeAnalyticsService>, kAnalyticsServices.size()> analytics_;
};
