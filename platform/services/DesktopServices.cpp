#include "platform/services/DesktopServices.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/http/CurlHttp.h"
#include "platform/log/Log.h"
#include "platform/services/ContentResources.h"
#include "platform/services/DesktopAppInfo.h"
#include "platform/services/DiskFiles.h"
#include "platform/services/Services.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/services/XdgPaths.h"

namespace {

// Single writes of the preferences and the analytics journals wait this long in memory and go out together:
// a kill loses at most this much of the latest play, and a player answers far slower than that.
constexpr std::int64_t kDefaultWriteDelayMs = 100;
constexpr std::int64_t kMaxWriteDelayMs = 10'000;

}  // namespace

std::optional<std::string> InstallDesktopServices(const DesktopServicesOptions& options) {
  auto paths = std::make_shared<XdgPaths>(options.dataDir);
  auto settings = std::make_shared<Settings>();
  if (options.configFile) {
    if (auto error = settings->LoadFile(*options.configFile)) return error->Text();
  } else {
    auto files = DiskFiles();
    const std::string local = paths->persistentDataPath() + "/" + Settings::kFileName;
    if (files.Exists(local)) settings->LoadFile(local);  // a fault is logged; the defaults stay
  }

  DesktopAppInfo::Options app;
  app.developmentEnvironment = options.developmentEnvironment;
  if (!options.openUrls) app.openCommand.clear();
  app.localNow = options.localNow;

  // The analytics journals' lines wait as long before they go out together (a kill loses no more).
  if (!settings->Has("analytics.write_delay_ms")) {
    settings->Set("analytics.write_delay_ms", std::int64_t{kDefaultWriteDelayMs});
  }
  Services::InstallSettings(settings);
  Services::InstallPaths(paths);
  Services::InstallFiles(std::make_shared<DiskFiles>(paths->temporaryCachePath()));
  // Single writes (the backup on every answer) wait this long in memory and land together; the frame
  // loop's prefs pump and the run's end write them out.
  const auto writeDelay = std::chrono::milliseconds(std::clamp<std::int64_t>(
      settings->GetInt("prefs.write_delay_ms", kDefaultWriteDelayMs), 0, kMaxWriteDelayMs));
  Services::InstallPrefs(
      std::make_shared<SqlitePrefs>(paths->persistentDataPath() + "/" + SqlitePrefs::kFileName, writeDelay));
  Services::InstallResources(std::make_shared<ContentResources>(ContentResources::RootFrom(*settings)));
  Services::InstallApp(std::make_shared<DesktopAppInfo>(app));
  Services::InstallHttp(std::make_shared<CurlHttp>());
  Log::Info("Data folder " + paths->persistentDataPath());
  return std::nullopt;
}
