#include "platform/ui/ContentSizeFitter.h"

#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"

namespace {

// Whether a component's concrete type drives layout (a group or a fitter), asked once per type.
enum class Controls : std::uint8_t { Unknown, Layout, Nothing };

[[gnu::noinline]] Controls Classify(const Component* c) {
  return c->As<LayoutGroup>() || c->As<ContentSizeFitter>() ? Controls::Layout : Controls::Nothing;
}

[[gnu::always_inline]] inline bool IsController(const Component* c) {
  if (!c->enabled()) return false;
  Controls& controls = component_kinds::PerType<Controls, Controls, Controls::Unknown>::At(c->typeNumber());
  if (controls == Controls::Unknown) controls = Classify(c);
  return controls == Controls::Layout;
}

bool HasController(const GameObject* object) {
  bool found = false;
  object->VisitComponents<Component>([&](const Component* c) { found = found || IsController(c); });
  return found;
}

void FitAlong(GameObject* object, int axis) {
  object->VisitComponents<ContentSizeFitter>([axis](ContentSizeFitter* fitter) {
    if (fitter->enabled()) fitter->SetLayoutAlong(axis);
  });
}

// Both walks start at an object active in hierarchy, so below it a switched-off object is one whose
// own switch is off.
void FitBottomUp(GameObject* object, int axis) {
  if (!object->activeSelf()) return;
  for (size_t i = 0; i < object->childCount(); ++i) FitBottomUp(object->GetChild(i), axis);
  FitAlong(object, axis);
}

void LayOutTopDown(GameObject* object, int axis) {
  if (!object->activeSelf()) return;
  FitAlong(object, axis);
  object->VisitComponents<LayoutGroup>([axis](LayoutGroup* group) {
    if (group->enabled()) group->SetLayoutAlong(axis);
  });
  for (size_t i = 0; i < object->childCount(); ++i) LayOutTopDown(object->GetChild(i), axis);
}

}  // namespace

void ContentSizeFitter::SetLayoutAlong(int axis) {
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  RectTransform* own = GetComponent<RectTransform>();
  if (fit == FitMode::Unconstrained || !own) return;
  const float size =
      fit == FitMode::MinSize ? LayoutUtility::GetMinSize(own, axis) : LayoutUtility::GetPreferredSize(own, axis);
  own->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

void ContentSizeFitter::LateUpdate() { LayoutRebuilder::RunIfRoot(this, layoutMemo_); }

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || !root->gameObject()) return;
  GameObject* object = root->gameObject();
  if (!object->activeInHierarchy()) return;
  // Widths before heights: a wrapped text's height depends on the width it gets.
  for (int axis = 0; axis < 2; ++axis) {
    FitBottomUp(object, axis);
    LayOutTopDown(object, axis);
  }
}

bool LayoutRebuilder::IsLayoutRoot(const GameObject* object) {
  for (const GameObject* at = object ? object->parent() : nullptr; at; at = at->parent()) {
    if (HasController(at)) return false;
  }
  return true;
}

void LayoutRebuilder::RunIfRoot(const Component* controller, LayoutMemo& memo) {
  const GameObject* object = controller->gameObject();
  if (!object) return;
  // Who leads reads only which components are on and above the object and which of them are switched on.
  const Engine* engine = Engine::TryCurrent();
  if (!engine || memo.ledAt != engine->hierarchyVersion()) {
    const Component* first = nullptr;
    object->VisitComponents<Component>([&](const Component* c) {
      if (!first && IsController(c)) first = c;
    });
    memo.leads = first == controller && IsLayoutRoot(object);  // the first controller on the object does it
    memo.ledAt = engine ? engine->hierarchyVersion() : 0;
  }
  if (!memo.leads) return;
  auto* rt = object->GetComponent<RectTransform>();
  if (!rt) return;
  // Layout is a function of the branch's words and writes only among them: from words that a rebuild
  // left as it found them, another rebuild would change nothing.
  thread_local std::vector<std::uint64_t> before;
  const bool known = LayoutInputs::Record(*object, before);
  if (known && memo.valid && before == memo.settled) return;
  memo.valid = false;
  ForceRebuildLayoutImmediate(rt);
  if (!known || !LayoutInputs::Record(*object, memo.settled)) return;
  memo.valid = memo.settled == before;
}
