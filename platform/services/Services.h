// The one place where game code reaches the platform's services: preferences, files, paths, resources,
// application facts, settings, HTTP and
// pictures drawn off screen. It starts with in-memory doubles, so tests need no set-up; the
// front-end installs the real ones at start-up, before any game code runs, on the main thread.
#pragma once

#include <memory>

#include "platform/graphics/IOffscreenRenderer.h"
#include "platform/http/Http.h"
#include "platform/services/IAppInfo.h"
#include "platform/services/IFiles.h"
#include "platform/services/IPaths.h"
#include "platform/services/IPrefs.h"
#include "platform/services/IResources.h"
#include "platform/services/Settings.h"

class FakeAppInfo;
class FakeHttp;
class FixedPaths;
class MemoryFiles;
class MemoryPrefs;
class MemoryResources;

class Services {
 public:
  static IPrefs& Prefs();
  static IFiles& Files();
  static IPaths& Paths();
  static IResources& Resources();
  static IAppInfo& App();
  static Settings& GetSettings();
  static IHttp& Http();
  // Pictures of a part of the widget tree drawn without a window.
  static IOffscreenRenderer& Pictures();
  // A pump that always forwards to the installed HTTP client, so the frame loop keeps advancing it
  // when a test or the front-end replaces the client.
  static IFramePump& HttpPump();
  // A pump that lands the installed preferences' kept writes once they are due (IPrefs::FlushDue).
  static IFramePump& PrefsPump();

  // Each replaces one service; a null pointer is ignored. References taken earlier refer to the
  // replaced object, which lives on only while someone else holds it.
  static void InstallPrefs(std::shared_ptr<IPrefs> prefs);
  static void InstallFiles(std::shared_ptr<IFiles> files);
  static void InstallPaths(std::shared_ptr<IPaths> paths);
  static void InstallResources(std::shared_ptr<IResources> resources);
  static void InstallApp(std::shared_ptr<IAppInfo> app);
  static void InstallSettings(std::shared_ptr<Settings> settings);
  static void InstallHttp(std::shared_ptr<IHttp> http);
  static void InstallPictures(std::shared_ptr<IOffscreenRenderer> pictures);

  // The whole set, for saving and restoring.
  struct Set {
    std::shared_ptr<IPrefs> prefs;
    std::shared_ptr<IFiles> files;
    std::shared_ptr<IPaths> paths;
    std::shared_ptr<IResources> resources;
    std::shared_ptr<IAppInfo> app;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<IHttp> http;
    std::shared_ptr<IOffscreenRenderer> pictures;
  };
  static Set Current();
  static void InstallAll(Set set);
};

// For tests: installs fresh doubles for the scope and puts the previous services back afterwards. The
// doubles are reachable by their own types, to set facts and read what was recorded.
class ScopedServices {
 public:
  ScopedServices();
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

  // The persistent path is "/memory/persistent", the cache path "/memory/cache".
  MemoryPrefs& prefs() const { return *prefs_; }
  MemoryFiles& files() const { return *files_; }
  FixedPaths& paths() const { return *paths_; }
  MemoryResources& resources() const { return *resources_; }
  FakeAppInfo& app() const { return *app_; }
  Settings& settings() const { return *settings_; }
  FakeHttp& http() const { return *http_; }
  FakeOffscreenRenderer& pictures() const { return *pictures_; }

 private:
  Services::Set previous_;
  std::shared_ptr<MemoryPrefs> prefs_;
  std::shared_ptr<MemoryFiles> files_;
  std::shared_ptr<FixedPaths> paths_;
  std::shared_ptr<MemoryResources> resources_;
  std::shared_ptr<FakeAppInfo> app_;
  std::shared_ptr<Settings> settings_;
  std::shared_ptr<FakeHttp> http_;
  std::shared_ptr<FakeOffscreenRenderer> pictures_;
};
