#include "scenes/KeyHint.h"

#include <string>

#include "platform/ui/RectTransform.h"
#include "scenes/KeyCommands.h"

namespace {

// In the control's top left corner, small, clear of a centred label.
constexpr Vector2 kHintSize{110, 44};
constexpr Vector2 kHintInset{12, -6};
constexpr int kHintFont = 28;

}  // namespace

KeyHint* KeyHint::Attach(GameObject* control) {
  Color colour = Color::white();
  for (const Text* label : control->GetComponentsInChildren<Text>(true)) {
    colour = label->color;
    break;
  }
  GameObject* holder = GameObject::Create("KeyHint", control);
  RectTransform* place = RectTransform::Ensure(holder);
  place->anchorMin = place->anchorMax = place->pivot = {0, 1};
  place->anchoredPosition = kHintInset;
  place->sizeDelta = kHintSize;
  auto* text = holder->AddComponent<Text>();
  text->text = std::string(KeyCommands::HintFor(control->name));
  text->fontSize = kHintFont;
  text->alignment = TextAnchor::UpperLeft;
  text->wrap = false;
  text->color = colour;
  text->raycastTarget = false;
  text->SetEnabled(false);
  auto* hint = control->AddComponent<KeyHint>();
  hint->hint = text;
  return hint;
}

// Told when the keyboard's use changes rather than asked at every frame: a scene holds a hint on every
// control a key presses.
void KeyHint::OnEnable() {
  Show(KeyCommands::KeyboardInUse());
  keyboardUse_ = Subscription(KeyCommands::KeyboardUseChanged(), [this](bool inUse) { Show(inUse); });
}

void KeyHint::OnDisable() { keyboardUse_.Reset(); }

void KeyHint::Show(bool keyboardInUse) {
  if (hint && hint->enabled() != keyboardInUse) hint->SetEnabled(keyboardInUse);
}
