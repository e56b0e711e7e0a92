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

void KeyHint::LateUpdate() {
  if (hint && hint->enabled() != KeyCommands::KeyboardInUse()) hint->SetEnabled(KeyCommands::KeyboardInUse());
}
