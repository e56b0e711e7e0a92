// Pointer events as widgets receive them, and the handler interfaces that components implement to
// receive them (buttons, sliders, scroll views, and the game's own drag behaviours).
// The event system sends each event to the nearest object, from the hit one upwards, with an active
// and enabled component that implements the matching interface, and there to every such component.
#pragma once

#include "platform/engine/Object.h"
#include "platform/ui/Geometry.h"

class GameObject;

struct PointerEventData {
  int pointerId = 0;
  // Canvas units.
  Vector2 position;
  Vector2 delta;          // since the previous event of this pointer
  Vector2 pressPosition;  // where the pointer went down
  // Pixels, for behaviours that think in screen terms.
  Vector2 screenPosition;
  // The objects that took the press and the drag, if any.
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  Ref<GameObject> pointerEnter;  // the object under the pointer when the event was made
  bool dragging = false;
  bool eligibleForClick = false;
  Vector2 scrollDelta;  // for scroll events
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& event) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& event) = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};

// The object that receives the drag is the one with a drag handler; begin and end go to it too.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};

class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};
