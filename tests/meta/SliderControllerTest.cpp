// The tab strip of the selection screen: the dead zone, paging at both ends, and the glide that
// ends exactly on each tab's resting place.
#include <gtest/gtest.h>

#include "meta/SliderController.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace {

class SliderControllerTest : public EngineFixture {
 protected:
  SliderController* slider = nullptr;
  RectTransform* strip = nullptr;
  Button* left = nullptr;
  Button* right = nullptr;
  std::vector<int> changes;

  // The strip starts at x = 1200, which is the resting place of tab 0. The fields are set before
  // the first frame runs, so the component starts with its arrows, dead zone and speed in place.
  SliderControllerTest() {
    GameObject* object = GameObject::Create("Strip");
    strip = RectTransform::Ensure(object);
    strip->anchoredPosition = {1200, 0};
    left = GameObject::Create("Left")->AddComponent<Button>();
    right = GameObject::Create("Right")->AddComponent<Button>();
    slider = object->AddComponent<SliderController>();
    slider->left = left;
    slider->right = right;
    slider->deadZone = 60;
    slider->speed = 0.3f;
    slider->ValueChanged.Add([this](int tab) { changes.push_back(tab); });
    Frames(1);
  }

  // Has to outlast the longest glide, the jump from tab 3 back to tab 0, because the tests compare
  // positions exactly afterwards.
  void Settle() { RunFor(3); }
};

// Tab n rests at 1200 - n * 1200, so tab 1 is at 0 and tab 3 at -2400. An arrow is disabled only
// at the end it points to.
TEST_F(SliderControllerTest, TabsRestAtTheirPlacesAndTheArrowsFollow) {
  for (int tab : {1, 2, 3, 0}) {
    slider->MoveToTab(tab);
    Settle();
    EXPECT_EQ(strip->anchoredPosition.x, 1200.0f - tab * 1200.0f) << tab;
    EXPECT_EQ(slider->startX, 1200.0f - tab * 1200.0f);
    EXPECT_EQ(left->interactable, tab != 0);
    EXPECT_EQ(right->interactable, tab != 3);
  }
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 0}));
}

// 500 to 440 is 60, equal to the dead zone, and does not move the strip. 500 to 300 is 200, and
// the strip moves by all of it, 1200 to 1000, without subtracting the dead zone.
TEST_F(SliderControllerTest, ADragOfExactlyTheDeadZoneStaysAtRestAndSnapsBack) {
  slider->OnBeginDrag(500);
  slider->OnDrag(440);  // exactly the dead zone
  EXPECT_EQ(strip->anchoredPosition.x, 1200.0f);
  slider->OnEndDrag();
  EXPECT_EQ(strip->anchoredPosition.x, 1200.0f);
  EXPECT_TRUE(changes.empty());

  slider->OnBeginDrag(500);
  slider->OnDrag(300);  // past it: the strip follows the finger
  EXPECT_EQ(strip->anchoredPosition.x, 1000.0f);
  slider->OnEndDrag();  // dragged to the left: the next tab
  Settle();
  EXPECT_EQ(changes, (std::vector<int>{1}));
  EXPECT_EQ(strip->anchoredPosition.x, 0.0f);
}

TEST_F(SliderControllerTest, SwipingPastEitherEndGlidesBackWithoutAChange) {
  slider->SwipeLeft();
  Settle();
  EXPECT_EQ(strip->anchoredPosition.x, 1200.0f);
  slider->MoveToTab(3);
  Settle();
  // Drops the change recorded by MoveToTab(3), so only one caused by SwipeRight could appear
  // below.
  changes.clear();
  slider->SwipeRight();
  Settle();
  EXPECT_EQ(strip->anchoredPosition.x, -2400.0f);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(log->Contains(LogLevel::Info, "SwipeRight"));
}

}  // namespace
