/*
 * Fills the background cache when the component awakes and, separately, turns a downloaded file
 * into a sprite that is returned without entering that cache.
 */
#include "startup/BackgroundsDownloader.h"

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "startup/BGSwitch.h"
#include "startup/ItemsManager.h"

void BackgroundsDownloader::Awake() { BGSwitch::CacheAll(); }

std::shared_ptr<Sprite> BackgroundsDownloader::LoadBackground(const std::string& nameCode) {
  // Checked before the path is built: a code with a slash or a dot, such as "../x", does not get
  // as far as a file read.
  if (!ItemsManager::IsSafeNameCode(nameCode)) {
    Log::Warning("No background file for \"" + nameCode + "\": not a plain name");
    return nullptr;
  }
  const std::string path = Services::Paths().persistentDataPath() + bgPath + nameCode + ".png";
  auto bytes = Services::Files().ReadAllBytes(path);
  if (!bytes) return nullptr;
  auto texture = Texture::FromPng(std::move(*bytes), nameCode);
  if (!texture) {
    Log::Warning("The background file of " + nameCode + " is not a PNG picture");
    return nullptr;
  }
  // The whole picture, pivot at its centre; the renderer draws a sprite at one pixel per canvas unit.
  return Sprite::Create(std::make_shared<const Texture>(std::move(*texture)), nameCode);
}
