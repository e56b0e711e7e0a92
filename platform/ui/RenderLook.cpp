/*
 * Answers renderers' questions about state by walking up from a graphic, object or rectangle to
 * its ancestors. Nothing is kept between calls, so each answer reflects the tree as it is then.
 */
#include "platform/ui/RenderLook.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

constexpr Color kHighlightedTint{0.96f, 0.96f, 0.96f, 1};
constexpr Color kPressedTint{0.72f, 0.72f, 0.72f, 1};
constexpr Color kDisabledTint{0.7f, 0.7f, 0.7f, 0.55f};

}  // namespace

namespace RenderLook {

Color StateTint(Selectable::SelectionState state) {
  switch (state) {
    case Selectable::SelectionState::Highlighted:
      return kHighlightedTint;
    case Selectable::SelectionState::Pressed:
      return kPressedTint;
    case Selectable::SelectionState::Disabled:
      return kDisabledTint;
    case Selectable::SelectionState::Normal:
      break;
  }
  // White leaves a colour unchanged when multiplied in.
  return Color::white();
}

const Selectable* TintingControl(const Graphic& graphic) {
  for (const GameObject* at = graphic.gameObject(); at; at = at->parent()) {
    for (const Selectable* control : at->GetComponents<Selectable>()) {
      // Being above the graphic is not enough: the control must be enabled and name this graphic
      // as its target.
      if (control->enabled() && control->targetGraphic.get() == &graphic) return control;
    }
  }
  return nullptr;
}

bool UnderDisabledControl(const GameObject* object) {
  for (const GameObject* at = object; at; at = at->parent()) {
    if (const Selectable* control = at->GetComponent<Selectable>(); control && control->enabled()) {
      // The nearest enabled control decides alone; the state of a control further up is not asked
      // for here.
      return !control->IsInteractable();
    }
  }
  return false;
}

float TotalRotation(const RectTransform* rect) {
  float degrees = 0;
  for (const RectTransform* at = rect; at; at = at->parentRect()) degrees += at->localEulerZ();
  // Each angle is in [0, 360), so the sum is not negative: 350 and 20 give 10.
  return std::fmod(degrees, 360.0f);
}

size_t ByteOffsetOfCharacter(std::string_view text, int characters) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Counts only the first byte of each character: in "é1" character 1 starts at byte 2. A
    // negative index matches nothing and gives the end.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == characters) return i;
      ++seen;
    }
  }
  return text.size();
}

}  // namespace RenderLook
