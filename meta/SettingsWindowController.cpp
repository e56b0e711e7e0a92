/*
 * Connects the window's switches, speed row and reset button to the stored preferences and the
 * load code. Awake ties each switch to its preference, and OnEnable rereads the values whenever
 * the window opens. Both set the switch without raising its change, so showing a value does not
 * write it back. A reset goes from ResetAll through the dialog's yes to Reset.
 */
#include "meta/SettingsWindowController.h"

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/StorePage.h"
#include "platform/voice/ISpeech.h"
#include "presentation/TextSpeed.h"
#include "presentation/TypingSkip.h"
#include "save/DialogButtonInfo.h"
#include "startup/LoadManager.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"

void SettingsWindowController::Awake() {
  InitToggle(soundToggle.get(), "sound");
  InitToggle(musicToggle.get(), "music");
  InitToggle(skipTypingToggle.get(), TypingSkip::PREF_KEY);
  // The 0 makes a missing preference read as off, unlike the three above. OnEnable repeats these
  // defaults, and the two places must agree or a switch would change on reopening.
  InitToggle(voiceToggle.get(), ISpeech::PREF_KEY, 0);
  ShowTextSpeed();
}

void SettingsWindowController::OnEnable() {
  if (moveTo) moveTo->SetActive(Services::App().IsDebugBuild());
  // The preferences may have changed while the window was closed (a reset, the console).
  for (auto [toggle, key] : {std::pair{soundToggle.get(), "sound"}, std::pair{musicToggle.get(), "music"},
                             std::pair{skipTypingToggle.get(), TypingSkip::PREF_KEY}}) {
    if (toggle) toggle->SetIsOnWithoutNotify(Services::Prefs().GetInt(key, 1) == 1);
  }
  if (voiceToggle) voiceToggle->SetIsOnWithoutNotify(Services::Prefs().GetInt(ISpeech::PREF_KEY, 0) == 1);
  ShowTextSpeed();
}

void SettingsWindowController::InitToggle(Toggle* t, const std::string& key, int missing) {
  if (!t) return;
  // The key is captured by value because the listener outlives this call and its argument. Each
  // call adds a listener, which is why this belongs in Awake and not in OnEnable.
  t->onValueChanged.Add([key](bool on) { Services::Prefs().SetInt(key, on ? 1 : 0); });
  t->SetIsOnWithoutNotify(Services::Prefs().GetInt(key, missing) == 1);
}

void SettingsWindowController::ResetAll() {
  if (!DialogCalls::Available()) {
    Log::Error("Settings: no dialog to confirm the reset with; nothing was reset");
    return;
  }
  const auto localize = [](const char* key) { return LocalizationManager::Localize(key); };
  // Reset is static, so the yes action captures nothing and does not depend on this window when
  // the player answers.
  DialogCalls::ShowDialog(localize("reset_progress"), localize("reset_confirm"), {localize("yes"), [] { Reset(); }},
                          {localize("no"), {}});
}

void SettingsWindowController::Reset() {
  const IAppInfo& app = Services::App();
  if (app.IsDebugBuild() || app.IsDevelopmentEnvironment()) {
    LoadManager::ResetAll();
  } else {
    LoadManager::ResetPlayer();
  }
}

void SettingsWindowController::RateApp() { StorePage::Open(); }

void SettingsWindowController::NextTextSpeed() {
  // The remainder wraps the last step round to the first: were there four steps, 3 would be
  // followed by 0.
  TextSpeed::SetStep((TextSpeed::CurrentStep() + 1) % TextSpeed::STEPS.size());
  ShowTextSpeed();
}

void SettingsWindowController::ShowTextSpeed() {
  const std::size_t step = TextSpeed::CurrentStep();
  // The step is used as an index with no check here, so CurrentStep has to stay below the number
  // of steps.
  if (textSpeedName) textSpeedName->SetTranslationKey(TextSpeed::STEPS[step].key);
}

void SettingsWindowController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(moveTo);
  remap.Map(soundToggle);
  remap.Map(musicToggle);
  remap.Map(skipTypingToggle);
  remap.Map(voiceToggle);
  remap.Map(textSpeedName);
}
