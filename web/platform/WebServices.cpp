#include "web/platform/WebServices.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/ContentResources.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/Services.h"
#include "web/platform/WebAppInfo.h"
#include "web/platform/WebFiles.h"
#include "web/platform/WebHostPage.h"
#include "web/platform/WebHttp.h"
#include "web/platform/WebPrefs.h"

namespace {

// The settings text that the page fetched from its server ("" when there was none). Freed by the caller.
EM_JS(char*, JsSettingsText, (), {
  const settings = MorvanePage.settingsText || "";
  const size = lengthBytesUTF8(settings) + 1;
  const text = _malloc(size);
  stringToUTF8(settings, text, size);
  return text;
});

}  // namespace

void InstallWebServices() {
  auto settings = std::make_shared<Settings>();
  std::unique_ptr<char, decltype(&std::free)> text(JsSettingsText(), &std::free);
  if (text && *text) settings->LoadString(text.get(), "the page's settings");  // a fault is logged

  Services::InstallSettings(settings);
  Services::InstallPaths(std::make_shared<FixedPaths>(WebFiles::kPersistentPath, WebFiles::kCachePath));
  Services::InstallFiles(std::make_shared<WebFiles>());
  Services::InstallPrefs(std::make_shared<WebPrefs>());
  Services::InstallResources(std::make_shared<ContentResources>(ContentResources::RootFrom(*settings)));
  Services::InstallApp(std::make_shared<WebAppInfo>());
  Services::InstallHttp(std::make_shared<WebHttp>());
  OutsideServices::InstallHostPage(std::make_shared<WebHostPage>());
  // The page has no advertising service: no video is ever ready there.
  OutsideServices::InstallRewardedVideo(std::make_shared<NoRewardedVideoService>());
}
