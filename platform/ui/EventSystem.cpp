#include "platform/ui/EventSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Reading.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

struct Pointer {
  PointerEventData data;
  Ref<GameObject> hover;  // the object whose enter handlers last heard of this pointer
  bool down = false;
};

struct State {
  // Entries are reset, never erased, so a handler that resets the system leaves no dangling pointer.
  std::map<int, Pointer> pointers;
  Ref<InputField> focus;
  float dragThreshold = EventSystem::kDefaultDragThreshold;
  Vector2 lastPixel;
  int looks = 0;                                   // OneLook scopes open
  // What they saw, until the next input; the list's buffer is kept for the next look.
  std::vector<Canvas::Drawn> seen;
  bool seenValid = false;
  // The controls reachable in what they saw, in reading order, without and with the non-interactable
  // ones; their labels are read afresh at each question.
  std::optional<std::vector<EventSystem::Control>> reachable[2];

  void Forget() {
    seenValid = false;
    reachable[0].reset();
    reachable[1].reset();
  }
};

State& state() {
  static State s;
  return s;
}

// What is drawn: the list a OneLook keeps, or a fresh one in `own`.
const std::vector<Canvas::Drawn>& Drawn(std::vector<Canvas::Drawn>& own) {
  State& s = state();
  if (s.looks == 0) {
    own = Canvas::DrawList();
    return own;
  }
  if (!s.seenValid) {
    Canvas::DrawList(s.seen);
    s.seenValid = true;
  }
  return s.seen;
}

// A graphic that takes the pointer, with the part of the canvas where it does.
struct Target {
  GameObject* object;
  Graphic* graphic;
  Rect area;
};

// How opaque a picture must be to hide the texts under it from reading.
constexpr float kCoveringAlpha = 0.6f;

bool HasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

// The part of an object's rectangle that shows: clipped by masks and by the canvas.
Rect VisiblePart(const Canvas::Drawn& drawn) {
  Rect area = drawn.worldRect;
  if (drawn.clip) area = area.Intersection(*drawn.clip);
  return area.Intersection(Screen::canvasRect());
}

// Where a drawn object takes the pointer, if it is a raycast target.
std::optional<Rect> TargetArea(const Canvas::Drawn& d) {
  if (!d.rectTransform || !d.groupsBlockRaycasts || !d.graphic || !d.graphic->raycastTarget) return std::nullopt;
  Rect area = d.worldRect;
  if (d.clip) {
    area = area.Intersection(*d.clip);
    if (!HasArea(area)) return std::nullopt;
  }
  return area;
}

// Raycast targets in drawing order, bottom first, into `out`.
void Targets(const std::vector<Canvas::Drawn>& drawn, std::vector<Target>& out) {
  out.clear();
  for (const Canvas::Drawn& d : drawn) {
    if (const auto area = TargetArea(d)) out.push_back({d.object, d.graphic, *area});
  }
}

GameObject* TopmostAt(const std::vector<Target>& targets, Vector2 point) {
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->area.Contains(point)) return it->object;
  }
  return nullptr;
}

// The nearest object, from `from` upwards, with an active and enabled component of kind H.
template <class H>
GameObject* HandlerObject(GameObject* from) {
  for (GameObject* at = from; at; at = at->parent()) {
    for (Component* c : at->GetComponents<Component>()) {
      if (c->As<H>() && c->isActiveAndEnabled()) return at;
    }
  }
  return nullptr;
}

// Calls `call` on every active and enabled component of kind H on `object`. A handler may destroy
// or switch off the others; a failing one is logged and the rest still hear the event.
template <class H, class Call>
void Send(GameObject* object, PointerEventData& event, const char* what, Call call) {
  if (!object) return;
  std::vector<Ref<Component>> receivers;
  for (Component* c : object->GetComponents<Component>()) {
    if (c->As<H>() && c->isActiveAndEnabled()) receivers.emplace_back(c);
  }
  for (const Ref<Component>& ref : receivers) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      call(*c->As<H>(), event);
    } catch (const std::exception& e) {
      Log::Error(fmt::format("{} on \"{}\" failed: {}", what, c->name(), e.what()));
    } catch (...) {
      Log::Error(fmt::format("{} on \"{}\" failed", what, c->name()));
    }
  }
}

void Hover(Pointer& pointer, GameObject* hit) {
  GameObject* before = pointer.hover.get();
  GameObject* now = HandlerObject<IPointerEnterHandler>(hit);
  if (before == now) return;
  pointer.hover = now;
  Send<IPointerExitHandler>(before, pointer.data, "OnPointerExit",
                            [](IPointerExitHandler& h, PointerEventData& e) { h.OnPointerExit(e); });
  Send<IPointerEnterHandler>(now, pointer.data, "OnPointerEnter",
                             [](IPointerEnterHandler& h, PointerEventData& e) { h.OnPointerEnter(e); });
}

// The object of the topmost raycast target at the point in a list of what is drawn.
GameObject* TopmostIn(const std::vector<Canvas::Drawn>& drawn, Vector2 point) {
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    if (const auto area = TargetArea(*it); area && area->Contains(point)) return it->object;
  }
  return nullptr;
}

// Where the pointer is now; returns the object under it, found in `seen` when given.
GameObject* Place(Pointer& pointer, Vector2 canvasPoint, Vector2 pixel,
                  const std::vector<Canvas::Drawn>* seen = nullptr) {
  pointer.data.delta = canvasPoint - pointer.data.position;
  pointer.data.position = canvasPoint;
  pointer.data.screenPosition = pixel;
  state().lastPixel = pixel;
  GameObject* hit = seen ? TopmostIn(*seen, canvasPoint) : EventSystem::Raycast(canvasPoint);
  pointer.data.pointerEnter = hit;
  Hover(pointer, hit);
  return hit;
}

// Input changes the screen: a OneLook's list is taken anew after it (and within its handlers).
struct ScreenChanges {
  ScreenChanges() { state().Forget(); }
  ~ScreenChanges() { state().Forget(); }
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;
};

void Move(Vector2 canvasPoint, Vector2 pixel, int id) {
  const ScreenChanges changes;
  Pointer& pointer = state().pointers[id];
  pointer.data.pointerId = id;
  Place(pointer, canvasPoint, pixel);
  GameObject* drag = pointer.data.pointerDrag.get();
  if (!pointer.down || !drag) return;
  PointerEventData& event = pointer.data;
  if (!event.dragging) {
    if ((canvasPoint - event.pressPosition).magnitude() < state().dragThreshold) return;
    // A drag is never a click; when another object takes the drag over, the press ends here.
    event.dragging = true;
    event.eligibleForClick = false;
    if (GameObject* press = event.pointerPress.get(); press != drag) {
      Send<IPointerUpHandler>(press, event, "OnPointerUp",
                              [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
      event.pointerPress = nullptr;
    }
    Send<IBeginDragHandler>(drag, event, "OnBeginDrag",
                            [](IBeginDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); });
  }
  Send<IDragHandler>(drag, event, "OnDrag", [](IDragHandler& h, PointerEventData& e) { h.OnDrag(e); });
}

void Up(Vector2 canvasPoint, Vector2 pixel, int id) {
  const ScreenChanges changes;
  Pointer& pointer = state().pointers[id];
  if (!pointer.down) {
    Move(canvasPoint, pixel, id);
    return;
  }
  // The last stretch of a drag is a drag step of its own.
  if (!(canvasPoint == pointer.data.position)) Move(canvasPoint, pixel, id);
  PointerEventData& event = pointer.data;
  event.delta = {0, 0};
  pointer.down = false;
  GameObject* hit = EventSystem::Raycast(canvasPoint);
  event.pointerEnter = hit;
  // Held by reference: each handler may destroy what the next one is sent to.
  const Ref<GameObject> press = event.pointerPress;
  const Ref<GameObject> drag = event.pointerDrag;
  const bool click = press && event.eligibleForClick && press.get() == HandlerObject<IPointerClickHandler>(hit);
  Send<IPointerUpHandler>(press.get(), event, "OnPointerUp",
                          [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
  if (click) {
    Send<IPointerClickHandler>(press.get(), event, "OnPointerClick",
                               [](IPointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); });
  }
  if (event.dragging) {
    Send<IEndDragHandler>(drag.get(), event, "OnEndDrag",
                          [](IEndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
  }
  event.pointerPress = nullptr;
  event.pointerDrag = nullptr;
  event.dragging = false;
  event.eligibleForClick = false;
}

void Down(Vector2 canvasPoint, Vector2 pixel, int id) {
  // A press inside a look aims at what the look saw, unless a release comes first and changes it.
  std::optional<std::vector<Canvas::Drawn>> seen;
  if (State& s = state(); s.seenValid) {
    seen.emplace().swap(s.seen);
    s.seenValid = false;
  }
  const ScreenChanges changes;
  Pointer& pointer = state().pointers[id];
  if (pointer.down) {
    seen.reset();
    Up(pointer.data.position, pointer.data.screenPosition, id);
  }
  pointer.data.pointerId = id;
  const Ref<GameObject> hitRef = Place(pointer, canvasPoint, pixel, seen ? &*seen : nullptr);
  PointerEventData& event = pointer.data;
  event.delta = {0, 0};
  event.pressPosition = canvasPoint;
  event.dragging = false;
  event.eligibleForClick = true;
  pointer.down = true;

  // A press anywhere but on the field being edited ends the edit.
  if (InputField* field = EventSystem::focused()) {
    const GameObject* own = field->gameObject();
    const GameObject* hit = hitRef.get();
    if (!hit || (hit != own && !hit->IsChildOf(own))) field->DeactivateInputField();
  }

  GameObject* hit = hitRef.get();  // the end of the edit may have destroyed it
  GameObject* down = HandlerObject<IPointerDownHandler>(hit);
  Send<IPointerDownHandler>(down, event, "OnPointerDown",
                            [](IPointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); });
  event.pointerPress = down ? down : HandlerObject<IPointerClickHandler>(hit);
  event.pointerDrag = HandlerObject<IDragHandler>(hit);
}

// Top to bottom, then left to right among rectangles that share a row (one whose centre lies
// within the height of the row's first rectangle).
template <class T, class RectOf>
void SortReadingOrder(std::vector<T>& items, RectOf rectOf) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return rectOf(a).yMax() > rectOf(b).yMax(); });
  for (size_t start = 0; start < items.size();) {
    const Rect first = rectOf(items[start]);
    size_t end = start + 1;
    while (end < items.size()) {
      const float centre = rectOf(items[end]).center().y;
      if (centre < first.yMin() || centre > first.yMax()) break;
      ++end;
    }
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(start),
                     items.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const T& a, const T& b) { return rectOf(a).xMin() < rectOf(b).xMin(); });
    start = end;
  }
}

// The first text shown at or below an active object, depth first, the object's own first.
const Text* FirstShownText(const GameObject& object) {
  if (!object.activeSelf()) return nullptr;
  const Text* found = nullptr;
  object.VisitComponents<Text>([&](const Text* text) {
    if (!found && text->enabled() && !text->text.empty()) found = text;
  });
  for (size_t i = 0; !found && i < object.childCount(); ++i) found = FirstShownText(*object.GetChild(i));
  return found;
}

std::string LabelOf(const Selectable& control) {
  const Text* text = FirstShownText(*control.gameObject());
  return text ? Reading::Of(*text) : std::string();
}

}  // namespace

EventSystem::OneLook::OneLook() { ++state().looks; }

EventSystem::OneLook::~OneLook() {
  State& s = state();
  if (--s.looks == 0) s.Forget();
}

float EventSystem::dragThreshold() { return state().dragThreshold; }

void EventSystem::SetDragThreshold(float units) { state().dragThreshold = std::max(0.0f, units); }

std::vector<EventSystem::RaycastHit> EventSystem::RaycastAll(Vector2 canvasPoint) {
  std::vector<Target> targets;
  Targets(Canvas::DrawList(), targets);
  std::vector<RaycastHit> out;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->area.Contains(canvasPoint)) out.push_back({it->graphic, it->object});
  }
  return out;
}

GameObject* EventSystem::Raycast(Vector2 canvasPoint) {
  return Canvas::LastDrawn([&](const Canvas::Drawn& d) {
    const auto area = TargetArea(d);
    return area && area->Contains(canvasPoint);
  });
}

void EventSystem::PointerDown(Vector2 canvasPoint, int pointerId) {
  Down(canvasPoint, Screen::CanvasToScreen(canvasPoint), pointerId);
}

void EventSystem::PointerMove(Vector2 canvasPoint, int pointerId) {
  Move(canvasPoint, Screen::CanvasToScreen(canvasPoint), pointerId);
}

void EventSystem::PointerUp(Vector2 canvasPoint, int pointerId) {
  Up(canvasPoint, Screen::CanvasToScreen(canvasPoint), pointerId);
}

void EventSystem::PointerDownAtPixel(Vector2 pixel, int pointerId) {
  Down(Screen::ScreenToCanvas(pixel), pixel, pointerId);
}

void EventSystem::PointerMoveAtPixel(Vector2 pixel, int pointerId) {
  Move(Screen::ScreenToCanvas(pixel), pixel, pointerId);
}

void EventSystem::PointerUpAtPixel(Vector2 pixel, int pointerId) {
  Up(Screen::ScreenToCanvas(pixel), pixel, pointerId);
}

Vector2 EventSystem::pointerScreenPosition() { return state().lastPixel; }

void EventSystem::Tap(Vector2 canvasPoint) {
  PointerDown(canvasPoint);
  PointerUp(canvasPoint);
}

void EventSystem::Drag(Vector2 from, Vector2 to, int steps) {
  steps = std::max(1, steps);
  PointerDown(from);
  for (int i = 1; i <= steps; ++i)
    PointerMove(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
  PointerUp(to);
}

void EventSystem::Scroll(Vector2 canvasPoint, Vector2 delta) {
  const ScreenChanges changes;
  PointerEventData event;
  event.position = canvasPoint;
  event.screenPosition = Screen::CanvasToScreen(canvasPoint);
  event.scrollDelta = delta;
  GameObject* hit = Raycast(canvasPoint);
  event.pointerEnter = hit;
  Send<IScrollHandler>(HandlerObject<IScrollHandler>(hit), event, "OnScroll",
                       [](IScrollHandler& h, PointerEventData& e) { h.OnScroll(e); });
}

InputField* EventSystem::focused() {
  InputField* field = state().focus.get();
  return field && field->isFocused() ? field : nullptr;
}

void EventSystem::SetFocus(InputField* field) {
  State& s = state();
  InputField* before = s.focus.get();
  if (before == field) return;
  // Set first: the fields' own activation calls come back here and must find it done.
  s.focus = field;
  if (before && before->isFocused()) before->DeactivateInputField();
  if (field && !field->isFocused()) field->ActivateInputField();
  if (field && !field->isFocused() && s.focus.get() == field) s.focus = nullptr;
}

void EventSystem::SendText(std::string_view utf8) {
  if (InputField* field = focused()) field->InsertText(utf8);
}

void EventSystem::SendKey(InputField::Key key) {
  if (InputField* field = focused()) field->SendKey(key);
}

namespace {

// The controls a tap on the centre of their visible part reaches, in reading order, without labels.
std::vector<EventSystem::Control> ReachableControls(const std::vector<Canvas::Drawn>& drawn,
                                                    bool includeNonInteractable) {
  // Lists kept from one look to the next: a look asks once, but every few frames.
  thread_local std::vector<Target> targets;
  Targets(drawn, targets);
  // Each drawn object is listed once: its control, looked up by the object.
  thread_local std::vector<std::pair<const GameObject*, const Selectable*>> controls;
  controls.clear();
  for (const Canvas::Drawn& d : drawn) {
    if (d.selectable) controls.emplace_back(d.object, d.selectable);
  }
  std::sort(controls.begin(), controls.end());
  // The control that a tap at `point` reaches: the nearest one above the topmost target.
  auto reached = [&](Vector2 point) -> const Selectable* {
    for (const GameObject* at = TopmostAt(targets, point); at; at = at->parent()) {
      const auto it =
          std::lower_bound(controls.begin(), controls.end(), at,
                           [](const auto& entry, const GameObject* object) { return entry.first < object; });
      if (it != controls.end() && it->first == at) return it->second;
    }
    return nullptr;
  };
  std::vector<EventSystem::Control> out;
  out.reserve(controls.size());
  for (const Canvas::Drawn& d : drawn) {
    Selectable* control = d.selectable;
    if (!control || !d.rectTransform) continue;
    const bool usable = control->interactable && d.groupsInteractable;
    if (!usable && !includeNonInteractable) continue;
    const Rect area = VisiblePart(d);
    if (!HasArea(area) || reached(area.center()) != control) continue;
    out.push_back({control, area, {}, usable});
  }
  SortReadingOrder(out, [](const EventSystem::Control& c) { return c.rect; });
  return out;
}

// The reachable controls of what is drawn: the list a OneLook keeps, or a fresh one in `own`.
const std::vector<EventSystem::Control>& Reachable(std::vector<EventSystem::Control>& own,
                                                   bool includeNonInteractable) {
  std::vector<Canvas::Drawn> drawn;
  State& s = state();
  if (s.looks == 0) {
    own = ReachableControls(Drawn(drawn), includeNonInteractable);
    return own;
  }
  auto& kept = s.reachable[includeNonInteractable ? 1 : 0];
  if (!kept) kept = ReachableControls(Drawn(drawn), includeNonInteractable);
  return *kept;
}

}  // namespace

std::vector<EventSystem::Control> EventSystem::VisibleControls(bool includeNonInteractable) {
  std::vector<Control> own;
  std::vector<Control> out = Reachable(own, includeNonInteractable);
  for (Control& control : out) control.label = LabelOf(*control.control);
  return out;
}

std::optional<EventSystem::Control> EventSystem::FindVisibleControl(std::string_view name,
                                                                    bool includeNonInteractable) {
  std::vector<Control> own;
  for (const Control& control : Reachable(own, includeNonInteractable)) {
    if (control.control->gameObject()->name != name) continue;
    Control found = control;
    found.label = LabelOf(*found.control);
    return found;
  }
  return std::nullopt;
}

namespace {

struct Shown {
  size_t order;
  EventSystem::Passage passage;
};

// The passages that show, in reading order: texts that `keep` accepts (with their words when `words`)
// and, with words, objects whose reading has words of their own.
template <class Keep>
std::vector<Shown> ShownPassages(bool words, Keep keep) {
  std::vector<Canvas::Drawn> own;
  const std::vector<Canvas::Drawn>& drawn = Drawn(own);
  std::vector<Shown> shown;
  // Opaque images, where they show. Kept between looks: the list is long and asked for at every look.
  struct Cover {
    size_t order;
    const GameObject* object;
    Rect area;
  };
  thread_local std::vector<Cover> covering;
  covering.clear();
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Canvas::Drawn& d = drawn[i];
    if (!d.rectTransform) continue;
    Graphic* graphic = d.graphic;
    const float alpha = (graphic ? graphic->color.a : 1.0f) * d.groupAlpha;
    if (alpha <= 0.01f) continue;
    // What the entry may be, asked before where it shows, which most entries never need.
    Text* text = graphic ? graphic->As<Text>() : nullptr;
    if (text && text->text.empty()) text = nullptr;
    const bool kept = text && keep(*text);
    const Reading* reading = nullptr;
    if (!text && words) {
      reading = d.object->GetComponent<Reading>();
      if (reading && (!reading->enabled() || reading->words.empty())) reading = nullptr;
    }
    // A card hides what is under it, and so does the shade a window dims the screen behind it with.
    // Only what is drawn above a passage hides it: pictures before the first passage hide nothing.
    const bool covers = !shown.empty() && graphic && graphic->As<Image>() && alpha >= kCoveringAlpha;
    if (!kept && !reading && !covers) continue;
    const Rect area = VisiblePart(d);
    if (!HasArea(area)) continue;
    if (kept) shown.push_back({i, {d.object, text, words ? Reading::Of(*text) : std::string(), area}});
    if (reading) shown.push_back({i, {d.object, nullptr, reading->words, area}});
    if (covers) covering.push_back({i, d.object, area});
  }
  if (shown.empty()) return shown;
  std::erase_if(shown, [&](const Shown& t) {
    return std::any_of(covering.begin(), covering.end(), [&](const Cover& c) {
      // A reading's own pictures (the stars of a bar) do not hide it.
      return c.order > t.order && c.area.Contains(t.passage.area.center()) && !c.object->IsChildOf(t.passage.object);
    });
  });
  SortReadingOrder(shown, [](const Shown& s) { return s.passage.area; });
  return shown;
}

}  // namespace

std::vector<EventSystem::Passage> EventSystem::VisiblePassages() {
  std::vector<Shown> shown = ShownPassages(true, [](const Text&) { return true; });
  std::vector<Passage> out;
  out.reserve(shown.size());
  for (Shown& s : shown) out.push_back(std::move(s.passage));
  return out;
}

std::vector<Text*> EventSystem::VisibleTexts(const std::function<bool(const Text&)>& which) {
  std::vector<Text*> out;
  const auto shown = which ? ShownPassages(false, [&](const Text& text) { return which(text); })
                           : ShownPassages(false, [](const Text&) { return true; });
  out.reserve(shown.size());
  for (const Shown& s : shown) out.push_back(s.passage.text);
  return out;
}

void EventSystem::Reset() {
  State& s = state();
  for (auto& [id, pointer] : s.pointers) pointer = Pointer{};
  if (InputField* field = s.focus.get()) field->focused_ = false;
  s.focus = nullptr;
  s.dragThreshold = kDefaultDragThreshold;
  s.lastPixel = {0, 0};
  s.Forget();
}
