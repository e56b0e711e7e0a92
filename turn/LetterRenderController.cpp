/*
 * Signs the letter with the player's name, renders it to a picture file, offers it for sharing and
 * reports the outcome to the player. picturePath_ carries the result from step to step: a failed
 * render or write leaves it empty, yet the share and the notice still follow.
 */
#include "turn/LetterRenderController.h"

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/StorePage.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"

void LetterRenderController::Screenshot() {
  const State& state = DataManager::state();
  // The signature must be set before the render below, or the picture would show the previous one.
  if (name) {
    name->text = LocalizationManager::Localize(state.firstNameCode.value_or("")) + " " +
                 LocalizationManager::Localize(state.lastNameCode.value_or(""));
  }
  // Cleared first, so that a failure can't share the path of an earlier picture.
  picturePath_.clear();
  if (cam) {
    const std::string path = Services::Paths().temporaryCachePath() + PICTURE_FILE;
    // The file is replaced whole or not at all: a share sheet never reads half a picture.
    if (auto png = Services::Pictures().RenderPng(*cam->gameObject(), cam->pixelWidth(), cam->pixelHeight())) {
      if (Services::Files().WriteAllBytes(path, *png)) picturePath_ = path;
    }
  } else {
    Log::Error("LetterRenderController: no camera to draw the letter");
  }
  const std::string text = LocalizationManager::Localize(SHARE_TEXT_KEY) + "\n" + StorePage::Url();
  Services::App().Share(text, picturePath_);
  if (notice) {
    notice->text = picturePath_.empty() ? LocalizationManager::Localize("letter_not_saved")
                                        : LocalizationManager::Localize("letter_saved", {picturePath_});
  }
  Log::Info(Services::Paths().persistentDataPath());
}

void LetterRenderController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(cam);
  remap.Map(name);
  remap.Map(bg);
  remap.Map(notice);
}
