// The outside services that the game reaches beside the basic ones of Services.h: the crash-report log,
// the remote values, the game service and the web page hosting the game. Each starts as the implementation of this
// machine (built on the installed basic services, so it writes through their files and HTTP client); tests install
// doubles.
#pragma once

#include <memory>

#include "platform/crash/ICrashReporter.h"
#include "platform/gameservice/IGameService.h"
#include "platform/page/IHostPage.h"
#include "platform/remoteconfig/IRemoteConfig.h"

class FakeCrashReporter;
class FakeGameService;
class FakeHostPage;
class FakeRemoteConfig;

class OutsideServices {
 public:
  static ICrashReporter& CrashReporter();
  static IRemoteConfig& RemoteConfig();
  static IGameService& GameService();
  // Outside a page: NoHostPage.
  static IHostPage& HostPage();

  // Each replaces one service; a null pointer puts a fresh one of this machine back.
  static void InstallCrashReporter(std::shared_ptr<ICrashReporter> reporter);
  static void InstallRemoteConfig(std::shared_ptr<IRemoteConfig> config);
  static void InstallGameService(std::shared_ptr<IGameService> service);
  static void InstallHostPage(std::shared_ptr<IHostPage> page);

  struct Set {
    std::shared_ptr<ICrashReporter> crashReporter;
    std::shared_ptr<IRemoteConfig> remoteConfig;
    std::shared_ptr<IGameService> gameService;
    std::shared_ptr<IHostPage> hostPage;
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

 private:
  OutsideServices::Set previous_;
  std::shared_ptr<FakeCrashReporter> crashReporter_;
  std::shared_ptr<FakeRemoteConfig> remoteConfig_;
  std::shared_ptr<FakeGameService> gameService_;
  std::shared_ptr<FakeHostPage> hostPage_;
};
