// Widget tests: a fresh engine, the reference screen, and an event system with no press, drag or
// focus left over from another test. `Box` places a widget by its lower-left corner and size.
#pragma once

#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "tests/support/EngineFixture.h"

class UiFixture : public EngineFixture {
 protected:
  UiFixture() {
    Screen::Reset();
    EventSystem::Reset();
  }
  ~UiFixture() override {
    EventSystem::Reset();
    Screen::Reset();
  }

  // A root canvas covering the reference canvas.
  static GameObject* MakeCanvas(std::string name = "Canvas", int sortingOrder = 0) {
    GameObject* canvas = GameObject::Create(std::move(name));
    RectTransform::Ensure(canvas);
    canvas->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return canvas;
  }

  // A widget whose lower-left corner is `area`'s, relative to the parent's lower-left corner.
  static GameObject* Box(std::string name, GameObject* parent, Rect area) {
    GameObject* object = GameObject::Create(std::move(name), parent);
    RectTransform* rect = RectTransform::Ensure(object);
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = area.min();
    rect->sizeDelta = area.size();
    return object;
  }

  static void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
  }
};
