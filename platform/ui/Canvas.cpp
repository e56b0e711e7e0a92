#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Selectable.h"

namespace {

// What a component is, read from the kind tables (the walk meets thousands of components a frame).
struct Kinds {
  bool canvas, group, rect, mask, graphic, selectable;
};

Kinds KindsOf(const Component* c) {
  return {c->As<Canvas>() != nullptr,     c->As<CanvasGroup>() != nullptr, c->As<RectTransform>() != nullptr,
          c->As<RectMask2D>() != nullptr, c->As<Graphic>() != nullptr,     c->As<Selectable>() != nullptr};
}

struct Batch {
  int order = 0;
  std::vector<Canvas::Drawn> entries;
};

// What an object passes down to its children.
struct Inherited {
  std::optional<RectTransform::Frame> frame;  // of the nearest rectangle above
  std::optional<Rect> clip;
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool underCanvas = false;
  bool offscreenShown = false;  // off-screen canvases are drawn too (a picture of one)
};

void Collect(GameObject* object, size_t batch, std::vector<Batch>& batches, Inherited from) {
  if (!object->activeSelf() || object->destroyPending()) return;
  Canvas::Drawn entry;
  entry.object = object;
  const Canvas* canvas = nullptr;
  const RectMask2D* mask = nullptr;
  bool groups = false;
  for (const auto& owned : object->components()) {
    Component* c = owned.get();
    const Kinds kinds = KindsOf(c);
    if (kinds.canvas && !canvas) canvas = static_cast<const Canvas*>(c);
    if (kinds.rect && !entry.rectTransform) entry.rectTransform = static_cast<RectTransform*>(c);
    if (kinds.mask && !mask && c->enabled()) mask = static_cast<const RectMask2D*>(c);
    if (kinds.graphic && !entry.graphic && c->enabled()) entry.graphic = static_cast<Graphic*>(c);
    if (kinds.selectable && !entry.selectable && c->enabled()) entry.selectable = static_cast<Selectable*>(c);
    groups = groups || kinds.group;
  }

  if (canvas) {
    if (!canvas->enabled() || (canvas->offscreen && !from.offscreenShown)) return;
    if (!from.underCanvas) {
      batches.push_back({canvas->sortingOrder, {}});
      batch = batches.size() - 1;
      from.underCanvas = true;
    }
  }

  if (groups) {
    const std::vector<CanvasGroup*> all = object->GetComponents<CanvasGroup>();
    for (const CanvasGroup* group : all) {
      if (group->enabled() && group->ignoreParentGroups) {
        from.alpha = 1;
        from.interactable = from.blocksRaycasts = true;
      }
    }
    for (const CanvasGroup* group : all) {
      if (!group->enabled()) continue;
      from.alpha *= group->alpha;
      from.interactable = from.interactable && group->interactable;
      from.blocksRaycasts = from.blocksRaycasts && group->blocksRaycasts;
    }
  }

  if (entry.rectTransform) {
    from.frame = entry.rectTransform->FrameIn(from.frame ? &*from.frame : nullptr);
    entry.worldRect = from.frame->WorldRect();
    if (mask) from.clip = from.clip ? from.clip->Intersection(entry.worldRect) : entry.worldRect;
  }
  entry.clip = from.clip;
  entry.groupAlpha = from.alpha;
  entry.groupsInteractable = from.interactable;
  entry.groupsBlockRaycasts = from.blocksRaycasts;
  batches[batch].entries.push_back(entry);

  for (size_t i = 0; i < object->childCount(); ++i) Collect(object->GetChild(i), batch, batches, from);
}

}  // namespace

std::vector<Canvas::Drawn> Canvas::DrawList() {
  std::vector<Drawn> out;
  Engine* engine = Engine::TryCurrent();
  if (!engine) return out;
  std::vector<Batch> batches;
  for (const auto& root : engine->roots()) {
    batches.push_back({0, {}});
    Collect(root.get(), batches.size() - 1, batches, {});
  }
  std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.order < b.order; });
  for (Batch& batch : batches) out.insert(out.end(), batch.entries.begin(), batch.entries.end());
  return out;
}

std::vector<Canvas::Drawn> Canvas::DrawList(GameObject& root) {
  std::vector<Batch> batches{{0, {}}};
  Inherited from;
  from.offscreenShown = true;
  Collect(&root, 0, batches, from);
  std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.order < b.order; });
  std::vector<Drawn> out;
  for (Batch& batch : batches) out.insert(out.end(), batch.entries.begin(), batch.entries.end());
  return out;
}
