#include "platform/outside/OutsideServices.h"

#include <mutex>
#include <utility>

#include "platform/crash/FakeCrashReporter.h"
#include "platform/crash/FileCrashReporter.h"
#include "platform/gameservice/FakeGameService.h"
#include "platform/gameservice/HttpGameService.h"
#include "platform/page/FakeHostPage.h"
#include "platform/remoteconfig/FakeRemoteConfig.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"

namespace {

std::mutex mutex;
OutsideServices::Set& Installed() {
  static OutsideServices::Set set;
  return set;
}

template <class T, class Real>
T& Get(std::shared_ptr<T>& slot) {
  const std::lock_guard lock(mutex);
  if (!slot) slot = std::make_shared<Real>();
  return *slot;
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

void OutsideServices::InstallCrashReporter(std::shared_ptr<ICrashReporter> reporter) {
  const std::lock_guard lock(mutex);
  Installed().crashReporter = std::move(reporter);
}
void OutsideServices::InstallRemoteConfig(std::shared_ptr<IRemoteConfig> config) {
  const std::lock_guard lock(mutex);
  Installed().remoteConfig = std::move(config);
}
void OutsideServices::InstallGameService(std::shared_ptr<IGameService> service) {
  const std::lock_guard lock(mutex);
  Installed().gameService = std::move(service);
}
void OutsideServices::InstallHostPage(std::shared_ptr<IHostPage> page) {
  const std::lock_guard lock(mutex);
  Installed().hostPage = std::move(page);
}

OutsideServices::Set OutsideServices::Current() {
  const std::lock_guard lock(mutex);
  return Installed();
}
void OutsideServices::InstallAll(Set set) {
  const std::lock_guard lock(mutex);
  Installed() = std::move(set);
}

ScopedOutsideServices::ScopedOutsideServices()
    : previous_(OutsideServices::Current()),
      crashReporter_(std::make_shared<FakeCrashReporter>()),
      remoteConfig_(std::make_shared<FakeRemoteConfig>()),
      gameService_(std::make_shared<FakeGameService>()),
      hostPage_(std::make_shared<FakeHostPage>()) {
  OutsideServices::InstallAll({crashReporter_, remoteConfig_, gameService_, hostPage_});
}

ScopedOutsideServices::~ScopedOutsideServices() { OutsideServices::InstallAll(previous_); }
