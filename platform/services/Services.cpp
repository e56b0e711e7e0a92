/*
 * Hands out the platform services from one process-wide set of shared pointers, created with
 * in-memory doubles on first use. Getters dereference the current pointer, and installers swap it
 * through Replace, which ignores null, so a getter always has an object to refer to. The two pumps
 * look the service up again on each call and so follow a replacement. ScopedServices saves the
 * set, installs fresh doubles and restores the set when it ends.
 */
#include "platform/services/Services.h"

#include "platform/http/FakeHttp.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"

namespace {

constexpr const char* kMemoryPersistent = "/memory/persistent";
constexpr const char* kMemoryCache = "/memory/cache";

// Being a local static, the set is built on the first call, whichever getter or installer makes
// it, with no dependence on the order in which globals are initialised. The entries are matched to
// Set's fields by position, so both must keep the same order.
Services::Set& Installed() {
  static Services::Set set{
      std::make_shared<MemoryPrefs>(),
      std::make_shared<MemoryFiles>(),
      std::make_shared<FixedPaths>(kMemoryPersistent, kMemoryCache),
      std::make_shared<MemoryResources>(),
      std::make_shared<FakeAppInfo>(),
      std::make_shared<Settings>(),
      std::make_shared<FakeHttp>(),
      std::make_shared<FakeOffscreenRenderer>(),
  };
  return set;
}

class InstalledHttpPump final : public IFramePump {
 public:
  void Pump() override { Services::Http().Pump(); }
  bool HasPendingWork() const override { return Services::Http().HasPendingWork(); }
  void WaitForWork(std::chrono::milliseconds timeout) override { Services::Http().WaitForWork(timeout); }
  bool OnWallClock() const override { return Services::Http().OnWallClock(); }
  void Settle(std::chrono::milliseconds limit) override { Services::Http().Settle(limit); }
};

class InstalledPrefsPump final : public IFramePump {
 public:
  void Pump() override { Services::Prefs().FlushDue(); }
  // Writing waits on nothing outside: the frame clock never waits for it.
  bool HasPendingWork() const override { return false; }
  void WaitForWork(std::chrono::milliseconds) override {}
};

template <typename T>
void Replace(std::shared_ptr<T>& slot, std::shared_ptr<T> service) {
  // Moving into the slot drops the set's hold on the old service, which is destroyed here if
  // nobody else owns it.
  if (service) slot = std::move(service);
}

}  // namespace

IPrefs& Services::Prefs() { return *Installed().prefs; }
IFiles& Services::Files() { return *Installed().files; }
IPaths& Services::Paths() { return *Installed().paths; }
IResources& Services::Resources() { return *Installed().resources; }
IAppInfo& Services::App() { return *Installed().app; }
Settings& Services::GetSettings() { return *Installed().settings; }
IHttp& Services::Http() { return *Installed().http; }
IOffscreenRenderer& Services::Pictures() { return *Installed().pictures; }

IFramePump& Services::HttpPump() {
  static InstalledHttpPump pump;
  return pump;
}

IFramePump& Services::PrefsPump() {
  static InstalledPrefsPump pump;
  return pump;
}

void Services::InstallPrefs(std::shared_ptr<IPrefs> prefs) { Replace(Installed().prefs, std::move(prefs)); }
void Services::InstallFiles(std::shared_ptr<IFiles> files) { Replace(Installed().files, std::move(files)); }
void Services::InstallPaths(std::shared_ptr<IPaths> paths) { Replace(Installed().paths, std::move(paths)); }
void Services::InstallResources(std::shared_ptr<IResources> resources) {
  Replace(Installed().resources, std::move(resources));
}
void Services::InstallApp(std::shared_ptr<IAppInfo> app) { Replace(Installed().app, std::move(app)); }
void Services::InstallSettings(std::shared_ptr<Settings> settings) {
  Replace(Installed().settings, std::move(settings));
}

void Services::InstallHttp(std::shared_ptr<IHttp> http) { Replace(Installed().http, std::move(http)); }
void Services::InstallPictures(std::shared_ptr<IOffscreenRenderer> pictures) {
  Replace(Installed().pictures, std::move(pictures));
}

// The copy shares ownership, so the services in it stay alive after being replaced.
Services::Set Services::Current() { return Installed(); }

// A null field leaves that one service as it is, so a partly filled set replaces only what it
// names.
void Services::InstallAll(Set set) {
  InstallPrefs(std::move(set.prefs));
  InstallFiles(std::move(set.files));
  InstallPaths(std::move(set.paths));
  InstallResources(std::move(set.resources));
  InstallApp(std::move(set.app));
  InstallSettings(std::move(set.settings));
  InstallHttp(std::move(set.http));
  InstallPictures(std::move(set.pictures));
}

ScopedServices::ScopedServices()
    : previous_(Services::Current()),
      prefs_(std::make_shared<MemoryPrefs>()),
      files_(std::make_shared<MemoryFiles>()),
      paths_(std::make_shared<FixedPaths>(kMemoryPersistent, kMemoryCache)),
      resources_(std::make_shared<MemoryResources>()),
      app_(std::make_shared<FakeAppInfo>()),
      settings_(std::make_shared<Settings>()),
      http_(std::make_shared<FakeHttp>()),
      pictures_(std::make_shared<FakeOffscreenRenderer>()) {
  // The members keep their concrete types for the accessors; the set receives copies of the
  // pointers, converted to the interfaces. previous_ was taken before this line, so it holds the
  // old services.
  Services::InstallAll({prefs_, files_, paths_, resources_, app_, settings_, http_, pictures_});
}

// Restores what was there at construction, whatever was installed in between, so nested scopes
// must end in reverse order.
ScopedServices::~ScopedServices() { Services::InstallAll(std::move(previous_)); }
