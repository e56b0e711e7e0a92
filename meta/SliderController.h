// The swipeable strip of the four tabs of the selection screen: follows a drag past its dead zone,
// pages on release or with the arrow buttons, and glides to each tab's resting place.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UiEvent.h"

class Button;
class RectTransform;

class SliderController : public Component {
 public:
  COMPONENT_CLONE(SliderController)

  float speed = 0.2f;     // fraction of the remaining distance covered per frame
  float deadZone = 60;    // canvas units a drag must exceed to count
  Button* left = nullptr;
  Button* right = nullptr;

  float startX = 0;
  float offset = 0;
  float startTouchPos = 0;
  float initialX = 0;
  int maxTabs = 4;
  int currentTab = 0;
  int swipeRange = 1200;

  UiEvent<int> ValueChanged;

  // Pointer x in canvas units (the strip's own units, whatever the window's scale).
  void OnBeginDrag(float pointerX);
  void OnDrag(float pointerX);
  void OnEndDrag();

  void SwipeLeft();
  void SwipeRight();
  void MoveToTab(int tab);
  void StopMoving();

  bool moving() const { return moveTo_.IsRunning(); }

  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(left);
    remap.Map(right);
  }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  RectTransform* strip() const;
  void SetX(float x);
  float X() const;
  void GlideTo(float target);
  Routine Glide(float target);

  Coroutine moveTo_;
};
