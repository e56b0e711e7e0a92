// The consequences window: after the server has answered the chosen variant it types out the outcome,
// then brings in the continue button; the press fades the text out and the end of the closing
// animation closes the window.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"
#include "startup/LocalizationText.h"
#include "turn/WindowController.h"

class ConsequensesWindowController : public WindowController {
 public:
  COMPONENT_CLONE(ConsequensesWindowController)

  // Scene values.
  Ref<::Text> text;
  Ref<LocalizationText> lText;
  Ref<GameObject> button;  // the continue button, with its own state machine
  float SymbolsPerSecond = 40;
  float textFadingSpeed = 0.5f;  // the fade-out's duration in seconds
  Color textColor = Color::black();
  AnimationClip billetEnable;  // the pause between fitting the text panel and typing

  void Show() override;
  // The continue button: the closing animation and the fade-out.
  void HideAnim();
  // The end of the closing animation.
  void Hide() override;

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  Routine TypeText();
  Routine HideText();

  bool closing_ = false;
};
