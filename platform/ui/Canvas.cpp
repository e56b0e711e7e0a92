#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Selectable.h"

namespace {

// What a component is, by its concrete type: the walk meets thousands of components a frame, so each type
// is asked once and the answer kept.
enum KindBit : std::uint8_t {
  kSeen = 1,
  kCanvas = 2,
  kGroup = 4,
  kRect = 8,
  kMask = 16,
  kGraphic = 32,
  kSelectable = 64,
};

struct DrawKinds {};

[[gnu::noinline]] std::uint8_t Classify(const Component* c) {
  return kSeen | (c->As<Canvas>() ? kCanvas : 0) | (c->As<CanvasGroup>() ? kGroup : 0) |
         (c->As<RectTransform>() ? kRect : 0) | (c->As<RectMask2D>() ? kMask : 0) | (c->As<Graphic>() ? kGraphic : 0) |
         (c->As<Selectable>() ? kSelectable : 0);
}

[[gnu::always_inline]] inline std::uint8_t KindsOf(const Component* c) {
  std::uint8_t& k = component_kinds::PerType<DrawKinds, std::uint8_t, 0>::At(c->typeNumber());
  if (k == 0) k = Classify(c);
  return k;
}

// What an object passes down to its children. Its fields are written one by one and read one by one:
// the struct is never copied whole right after being written, which would wait on the stores.
struct Inherited {
  RectTransform::Frame frame;  // of the nearest rectangle above, when `framed`
  Rect clip;                   // where the masks above let it show, when `clipped`
  float alpha = 1;
  bool framed = false;
  bool clipped = false;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool underCanvas = false;
  bool offscreenShown = false;  // off-screen canvases are drawn too (a picture of one)
};

// What the walk found on one object, handed to its sink.
struct Found {
  GameObject* object;
  RectTransform* rectTransform;
  Graphic* graphic;
  Selectable* selectable;
  const Rect& worldRect;
  const Inherited& from;  // what the object passes down, which it shows with
};

[[gnu::always_inline]] inline void Fill(Canvas::Drawn& entry, const Found& found) {
  entry.object = found.object;
  entry.rectTransform = found.rectTransform;
  entry.graphic = found.graphic;
  entry.selectable = found.selectable;
  entry.worldRect = found.worldRect;
  if (found.from.clipped) entry.clip = found.from.clip;
  entry.groupAlpha = found.from.alpha;
  entry.groupsInteractable = found.from.interactable;
  entry.groupsBlockRaycasts = found.from.blocksRaycasts;
}

// The entries in walk order, each with the batch it draws in; batches are drawn by their order,
// ties in the order they were opened.
struct Walk {
  std::vector<Canvas::Drawn> entries;
  std::vector<std::uint32_t> batchOf;
  std::vector<int> batchOrder;
  using Run = std::pair<std::uint32_t, std::uint32_t>;  // [first, last) in `entries`
  std::vector<Run> runs;

  size_t Open(int order) {
    batchOrder.push_back(order);
    return batchOrder.size() - 1;
  }
  void Add(const Found& found, size_t batch) {
    Fill(entries.emplace_back(), found);
    batchOf.push_back(static_cast<std::uint32_t>(batch));
  }
  void Clear() {
    entries.clear();
    batchOf.clear();
    batchOrder.clear();
  }
  // Into `out` in drawing order; `entries` keeps a buffer for the next walk either way.
  void InDrawingOrder(std::vector<Canvas::Drawn>& out) {
    // Runs of entries of one batch, as the walk met them.
    runs.clear();
    for (std::uint32_t i = 0; i < batchOf.size(); ++i) {
      if (runs.empty() || batchOf[runs.back().first] != batchOf[i]) runs.push_back({i, i});
      ++runs.back().second;
    }
    const auto before = [&](const Run& a, const Run& b) {
      const std::uint32_t x = batchOf[a.first], y = batchOf[b.first];
      return batchOrder[x] < batchOrder[y] || (batchOrder[x] == batchOrder[y] && x < y);
    };
    // The usual screen: the walk met the batches one after another in drawing order.
    if (std::is_sorted(runs.begin(), runs.end(), before)) {
      out.swap(entries);
      if (entries.capacity() < out.size()) entries.reserve(out.size());
      return;
    }
    // Overlays kept across scenes sit before the scene's canvas among the roots: a few short runs move.
    std::stable_sort(runs.begin(), runs.end(), before);
    out.clear();
    out.reserve(entries.size());
    for (const Run& run : runs) out.insert(out.end(), entries.begin() + run.first, entries.begin() + run.second);
  }
};

// The last entry in drawing order that `pick` holds for: the greatest batch order, then the latest
// opened batch, then the latest in the walk.
struct LastPicked {
  const std::function<bool(const Canvas::Drawn&)>& pick;
  std::vector<int> batchOrder;
  GameObject* found = nullptr;
  int foundOrder = 0;
  size_t foundBatch = 0;

  size_t Open(int order) {
    batchOrder.push_back(order);
    return batchOrder.size() - 1;
  }
  void Add(const Found& what, size_t batch) {
    const int order = batchOrder[batch];
    if (found && (order < foundOrder || (order == foundOrder && batch < foundBatch))) return;
    Canvas::Drawn entry;
    Fill(entry, what);
    if (!pick(entry)) return;
    found = entry.object;
    foundOrder = order;
    foundBatch = batch;
  }
};

// What drawing reads among an object's components (see RectTransform::DrawParts), and its rectangle.
[[gnu::noinline]] RectTransform* ReadParts(const GameObject* object, RectTransform::DrawParts& parts) {
  RectTransform* rectTransform = nullptr;
  parts = {};
  for (const auto& owned : object->components()) {
    Component* c = owned.get();
    const std::uint8_t kinds = KindsOf(c);
    if (kinds == kSeen) continue;  // none of the kinds drawing asks about
    if ((kinds & kCanvas) && !parts.canvas) parts.canvas = static_cast<const Canvas*>(c);
    if ((kinds & kRect) && !rectTransform) rectTransform = static_cast<RectTransform*>(c);
    if ((kinds & kMask) && !parts.mask && c->enabled()) parts.mask = static_cast<const RectMask2D*>(c);
    if ((kinds & kGraphic) && !parts.graphic && c->enabled()) parts.graphic = static_cast<Graphic*>(c);
    if ((kinds & kSelectable) && !parts.selectable && c->enabled()) parts.selectable = static_cast<Selectable*>(c);
    parts.groups = parts.groups || (kinds & kGroup);
  }
  return rectTransform;
}

// Walks hand each entry to a sink: a Walk lists them, a LastPicked keeps the last one it picks. `version`
// is the engine's hierarchy version (0: none), by which an object's parts kept on its rectangle hold.
template <class Sink>
void Collect(GameObject* object, size_t batch, Sink& walk, const Inherited& above, std::uint64_t version) {
  if (!object->activeSelf() || object->destroyPending()) return;
  RectTransform* rectTransform = nullptr;
  RectTransform::DrawParts read;
  const RectTransform::DrawParts* parts = &read;
  // Most objects are widgets whose rectangle comes first: what they hold is read once per hierarchy change.
  const auto& components = object->components();
  Component* first = components.empty() ? nullptr : components.front().get();
  if (first && (KindsOf(first) & kRect)) {
    rectTransform = static_cast<RectTransform*>(first);
    if (version == 0 || rectTransform->drawParts.at != version) {
      ReadParts(object, rectTransform->drawParts);
      rectTransform->drawParts.at = version;
    }
    parts = &rectTransform->drawParts;
  } else {
    rectTransform = ReadParts(object, read);
  }
  const Canvas* canvas = parts->canvas;
  const RectMask2D* mask = parts->mask;
  Graphic* graphic = parts->graphic;
  Selectable* selectable = parts->selectable;
  const bool groups = parts->groups;

  Inherited from;
  from.offscreenShown = above.offscreenShown;
  from.underCanvas = above.underCanvas;
  if (canvas) {
    if (!canvas->enabled() || (canvas->offscreen && !above.offscreenShown)) return;
    if (!above.underCanvas) {
      batch = walk.Open(canvas->sortingOrder);
      from.underCanvas = true;
    }
  }

  float alpha = above.alpha;
  bool interactable = above.interactable;
  bool blocksRaycasts = above.blocksRaycasts;
  if (groups) {
    object->VisitComponents<CanvasGroup>([&](const CanvasGroup* group) {
      if (group->enabled() && group->ignoreParentGroups) {
        alpha = 1;
        interactable = blocksRaycasts = true;
      }
    });
    object->VisitComponents<CanvasGroup>([&](const CanvasGroup* group) {
      if (!group->enabled()) return;
      alpha *= group->alpha;
      interactable = interactable && group->interactable;
      blocksRaycasts = blocksRaycasts && group->blocksRaycasts;
    });
  }
  from.alpha = alpha;
  from.interactable = interactable;
  from.blocksRaycasts = blocksRaycasts;

  Rect worldRect;
  from.clipped = above.clipped;
  if (above.clipped) from.clip = above.clip;
  if (rectTransform) {
    from.frame = rectTransform->FrameIn(above.framed ? &above.frame : nullptr);
    from.framed = true;
    worldRect = from.frame.WorldRect();
    if (mask) {
      from.clip = above.clipped ? above.clip.Intersection(worldRect) : worldRect;
      from.clipped = true;
    }
  } else if (above.framed) {
    from.frame = above.frame;
    from.framed = true;
  }
  walk.Add(Found{object, rectTransform, graphic, selectable, worldRect, from}, batch);

  // A switched-off child is passed over here, without a call.
  for (size_t i = 0; i < object->childCount(); ++i) {
    GameObject* child = object->GetChild(i);
    if (child->activeSelf() && !child->destroyPending()) Collect(child, batch, walk, from, version);
  }
}

// The walk's lists, kept for the next walk on this thread (a walk calls nothing that walks again).
Walk& FreshWalk() {
  thread_local Walk walk;
  walk.Clear();
  return walk;
}

}  // namespace

std::vector<Canvas::Drawn> Canvas::DrawList() {
  std::vector<Drawn> out;
  DrawList(out);
  return out;
}

void Canvas::DrawList(std::vector<Drawn>& into) {
  into.clear();
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  Walk& walk = FreshWalk();
  for (const auto& root : engine->roots()) Collect(root.get(), walk.Open(0), walk, {}, engine->hierarchyVersion());
  walk.InDrawingOrder(into);
}

GameObject* Canvas::LastDrawn(const std::function<bool(const Drawn&)>& pick) {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return nullptr;
  LastPicked walk{pick, {}};
  for (const auto& root : engine->roots()) Collect(root.get(), walk.Open(0), walk, {}, engine->hierarchyVersion());
  return walk.found;
}

std::vector<Canvas::Drawn> Canvas::DrawList(GameObject& root) {
  Walk& walk = FreshWalk();
  Inherited from;
  from.offscreenShown = true;
  const Engine* engine = Engine::TryCurrent();
  Collect(&root, walk.Open(0), walk, from, engine ? engine->hierarchyVersion() : 0);
  std::vector<Drawn> out;
  walk.InDrawingOrder(out);
  return out;
}
