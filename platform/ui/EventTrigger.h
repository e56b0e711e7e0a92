// Pointer callbacks that a scene binds to an object without writing a handler class: the drag
// callbacks of a swipe strip, a press on a plain picture. Each notification is raised with the
// event as the event system sends it to this object.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  COMPONENT_CLONE(EventTrigger)

  UiEvent<const PointerEventData&> onPointerDown;
  UiEvent<const PointerEventData&> onPointerUp;
  UiEvent<const PointerEventData&> onPointerClick;
  UiEvent<const PointerEventData&> onBeginDrag;
  UiEvent<const PointerEventData&> onDrag;
  UiEvent<const PointerEventData&> onEndDrag;

  void OnPointerDown(PointerEventData& event) override { onPointerDown.Raise(event); }
  void OnPointerUp(PointerEventData& event) override { onPointerUp.Raise(event); }
  void OnPointerClick(PointerEventData& event) override { onPointerClick.Raise(event); }
  void OnBeginDrag(PointerEventData& event) override { onBeginDrag.Raise(event); }
  void OnDrag(PointerEventData& event) override { onDrag.Raise(event); }
  void OnEndDrag(PointerEventData& event) override { onEndDrag.Raise(event); }
};
