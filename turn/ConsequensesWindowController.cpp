#include "turn/ConsequensesWindowController.h"

#include "ostrel/ChildContentFitter.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/log/Log.h"
#include "story/state/DataManager.h"
#include "turn/TypeText.h"

namespace {

void PlayOn(GameObject* object, std::string_view state) {
  if (!object) return;
  if (auto* animator = object->GetComponent<Animator>()) animator->Play(state);
}

}  // namespace

void ConsequensesWindowController::Show() {
  gameObject()->SetActive(true);
  closing_ = false;
  const auto& aftermath = DataManager::aftermath();
  Log::Debug(std::string(" Aftermath exists: ") + (aftermath ? "True" : "False"));
  if (button) button->SetActive(false);
  if (aftermath) {
    if (lText) lText->SetTranslationKey(aftermath->nameCode.value_or(""));
  } else if (text) {
    // Opened without an answer: nothing to tell, but the continue button still comes.
    text->text.clear();
  }
  StartCoroutine(TypeText());
  PlayOn(gameObject(), AnimatorState::ENABLE);
  WindowController::Show();
}

Routine ConsequensesWindowController::TypeText() {
  co_await WaitForEndOfFrame();
  if (!text) co_return;
  co_await TypeInPanel(text, billetEnable.length, SymbolsPerSecond, textColor);
  if (button) {
    button->SetActive(true);
    PlayOn(button.get(), AnimatorState::ENABLE);
  }
}

void ConsequensesWindowController::HideAnim() {
  // The button stays on while the text fades: a second press must not start the closing again.
  if (closing_) return;
  closing_ = true;
  PlayOn(gameObject(), AnimatorState::DISABLE);
  StartCoroutine(HideText());
  PlayOn(button.get(), AnimatorState::DISABLE);
}

Routine ConsequensesWindowController::HideText() {
  co_await FadeOutText(text, textFadingSpeed);
  if (button) button->SetActive(false);
}

void ConsequensesWindowController::Hide() { WindowController::Hide(); }

void ConsequensesWindowController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(text);
  remap.Map(lText);
  remap.Map(button);
}
