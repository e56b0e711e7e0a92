/*
 * Runs a scene switch as one routine on the lasting SceneSwitch instance. The static calls find
 * that instance and start LoadSceneAsync on it; the routine raises the curtain, holds the loaded
 * scene back, waits for what the scene needs and then lets both go.
 */
#include "startup/SceneSwitch.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "platform/anim/Tween.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "startup/BGSwitch.h"
#include "startup/ItemsManager.h"

void SceneSwitch::SwitchToScene(int index) { SwitchToSceneAsync(index, 0.0f); }

void SceneSwitch::SwitchToSceneAsync(int index, float delay) {
  if (SceneSwitch* instance = Ins()) {
    instance->StartCoroutine(instance->LoadSceneAsync(index, delay));
    return;
  }
  if (Engine::TryCurrent()) SceneManager::LoadScene(index);
}

bool SceneSwitch::CheckRequirements() { return BGSwitch::allCached() && ItemsManager::allItemsDownloaded(); }

Routine SceneSwitch::LoadSceneAsync(int index, float delay) {
  // The wait covers at least the whole fade: with a fade of 0.5, a delay of 0 waits 0.5 seconds
  // and a delay of 2.4 waits 2.4.
  const float wait = std::max(fadeTime, delay);
  // The curtain takes the taps while it is up, so nothing behind it starts a second switch.
  if (curtain) {
    curtain->raycastTarget = true;
    Tween::Fade(curtain.get(), 1.0f, fadeTime);
  }
  std::shared_ptr<AsyncOperation> operation = SceneManager::LoadSceneAsync(index);
  // Held at once, before the first wait, so the new scene cannot appear while the curtain is still
  // fading in.
  if (operation) operation->allowSceneActivation = false;
  co_await WaitForSeconds(wait);

  if (index == GAME_SCENE) {
    float waited = 0.0f;
    while (!CheckRequirements()) {
      if (loadingIndicator) loadingIndicator->SetActive(true);
      waited += Time::deltaTime();
      if (waited > REQUIREMENTS_LOG_AFTER) {
        Log::Debug(fmt::format("Backgrounds status is {}\n Items status is {}",
                               BGSwitch::allCached() ? "True" : "False",
                               ItemsManager::allItemsDownloaded() ? "True" : "False"));
      }
      co_await NextFrame();
    }
  }

  AsyncOperation* load = operation.get();
  // With no operation there is nothing to wait for or activate, but the indicator and the curtain
  // are still taken down below.
  if (load) {
    while (!load->isDone && load->progress < ACTIVATION_PROGRESS) co_await NextFrame();
  }
  if (loadingIndicator) loadingIndicator->SetActive(false);
  if (load) load->allowSceneActivation = true;
  if (curtain) {
    curtain->raycastTarget = false;
    Tween::Fade(curtain.get(), 0.0f, fadeTime / 2.0f);
  }
}

void SceneSwitch::RemapReferences(const ObjectRemap& remap) {
  remap.Map(curtain);
  remap.Map(loadingIndicator);
}
