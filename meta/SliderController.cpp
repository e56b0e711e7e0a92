/*
 * Pages a horizontal strip: pointer moves shift it, the release compares its place with startX to
 * pick a neighbouring tab or a glide back, and MoveToTab announces the choice through
 * ValueChanged. startX is the resting place that drags are judged against, so Glide sets it to the
 * new target before its first step. A glide runs as one coroutine, and GlideTo stops the former
 * before starting the next.
 */
#include "meta/SliderController.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

RectTransform* SliderController::strip() const { return RectTransform::Ensure(gameObject()); }
float SliderController::X() const { return strip()->anchoredPosition.x; }
void SliderController::SetX(float x) { strip()->anchoredPosition.x = x; }

void SliderController::Awake() {
  initialX = X();
  currentTab = 0;
}

void SliderController::OnEnable() {
  SetX(initialX);
  startX = initialX;
}

void SliderController::OnBeginDrag(float pointerX) {
  // Keeps the gap between pointer and strip, so the strip does not jump to the pointer: pointer
  // 500 with the strip at 1200 gives -700, and a pointer at 400 then puts it at 1100.
  offset = pointerX - X();
  startTouchPos = pointerX;
}

void SliderController::OnDrag(float pointerX) {
  if (std::abs(pointerX - startTouchPos) > deadZone) {
    SetX(pointerX - offset);
  } else {
    SetX(startX);
  }
}

void SliderController::OnEndDrag() {
  if (std::abs(startX - X()) < deadZone) {
    SetX(startX);
  } else if (X() > startX) {
    SwipeLeft();
  } else {
    SwipeRight();
  }
}

void SliderController::SwipeLeft() {
  Log::Info("SwipeLeft");
  StopMoving();
  if (currentTab != 0) {
    MoveToTab(currentTab - 1);
  } else {
    GlideTo(startX);
  }
}

void SliderController::SwipeRight() {
  Log::Info("SwipeRight");
  StopMoving();
  if (currentTab + 1 != maxTabs) {
    MoveToTab(currentTab + 1);
  } else {
    GlideTo(startX);
  }
}

void SliderController::MoveToTab(int tab) {
  StopMoving();
  // With swipeRange 1200 the tabs 0 to 3 rest at 1200, 0, -1200 and -2400, so a higher tab has a
  // lower x.
  GlideTo(static_cast<float>(swipeRange - tab * swipeRange));
  currentTab = tab;
  if (left) left->interactable = tab != 0;
  if (right) right->interactable = currentTab < maxTabs - 1;
  ValueChanged.Raise(currentTab);
}

void SliderController::StopMoving() {
  if (moveTo_.IsRunning()) StopCoroutine(moveTo_);
  moveTo_ = {};
}

void SliderController::GlideTo(float target) {
  StopMoving();
  moveTo_ = StartCoroutine(Glide(target));
}

Routine SliderController::Glide(float target) {
  co_await WaitForEndOfFrame();
  startX = target;
  const float step = std::clamp(speed, 0.0f, 1.0f);
  while (X() != target) {
    const float remaining = target - X();
    // The last sliver is closed outright, so the glide ends exactly on the target.
    SetX(std::abs(remaining) < 0.01f ? target : X() + remaining * step);
    co_await NextFrame();
  }
}
