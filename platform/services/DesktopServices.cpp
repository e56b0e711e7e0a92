#include "platform/services/DesktopServices.h"

#include <memory>

#include "platform/http/CurlHttp.h"
#include "platform/log/Log.h"
#include "platform/services/ContentResources.h"
#include "platform/services/DesktopAppInfo.h"
#include "platform/services/DiskFiles.h"
#include "platform/services/Services.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/services/XdgPaths.h"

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

  Services::InstallSettings(settings);
  Services::InstallPaths(paths);
  Services::InstallFiles(std::make_shared<DiskFiles>(paths->temporaryCachePath()));
  Services::InstallPrefs(std::make_shared<SqlitePrefs>(paths->persistentDataPath() + "/" + SqlitePrefs::kFileName));
  Services::InstallResources(std::make_shared<ContentResources>(ContentResources::RootFrom(*settings)));
  Services::InstallApp(std::make_shared<DesktopAppInfo>(app));
  Services::InstallHttp(std::make_shared<CurlHttp>());
  Log::Info("Data folder " + paths->persistentDataPath());
  return std::nullopt;
}
