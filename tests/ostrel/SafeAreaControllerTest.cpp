/*
 * Checks a controller that fits a panel's anchors to the part of the screen free of notches and
 * bars. The anchors are the edges of the safe area divided by the screen size, so they run from 0
 * to 1. The area is applied on creation and compared again as frames run, and a log line appears
 * only when it has changed.
 */
#include "ostrel/SafeAreaController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "tests/support/EngineFixture.h"

namespace {

class SafeArea : public EngineFixture {
 protected:
  // Screen settings are global, so a size set here would reach the tests that follow.
  void TearDown() override { Screen::Reset(); }

  void ExpectAnchors(const RectTransform* panel, Vector2 min, Vector2 max) {
    EXPECT_NEAR(panel->anchorMin.x, min.x, 1e-6f);
    EXPECT_NEAR(panel->anchorMin.y, min.y, 1e-6f);
    EXPECT_NEAR(panel->anchorMax.x, max.x, 1e-6f);
    EXPECT_NEAR(panel->anchorMax.y, max.y, 1e-6f);
  }
};

// No frame has run when the anchors are checked, so creation alone applies the area and fills in
// Panel.
TEST_F(SafeArea, WholeScreenIsAppliedOnceWhenCreatedAndThenLeftAlone) {
  Screen::SetSize(1080, 2340);
  auto* controller = GameObject::Create("SafePanel")->AddComponent<SafeAreaController>();
  ASSERT_TRUE(controller->Panel);
  EXPECT_EQ(controller->Panel.get(), controller->GetComponent<RectTransform>());
  ExpectAnchors(controller->Panel.get(), {0, 0}, {1, 1});
  EXPECT_EQ(controller->LastSafeArea, Rect(0, 0, 1080, 2340));
  EXPECT_EQ(log->Texts(LogLevel::Info),
            (std::vector<std::string>{
                "New safe area applied to SafePanel: x=0, y=0, w=1080, h=2340 on full extents w=1080, h=2340"}));
  Frames(5);
  EXPECT_EQ(log->Count(LogLevel::Info), 1u);
}

TEST_F(SafeArea, NotchAppearingLaterReanchorsOnTheNextFrame) {
  Screen::SetSize(1080, 2340);
  auto* controller = GameObject::Create("SafePanel")->AddComponent<SafeAreaController>();
  Frames(1);
  // Drops the message logged on creation, so the counts below cover the notch alone.
  log->Clear();

  Screen::SetSafeArea(Rect(0, 90, 1080, 2160));  // a notch above, a gesture bar below
  Frames(1);
  // The upper edge is 90 + 2160 = 2250, which leaves 90 free at the top and 90 at the bottom.
  ExpectAnchors(controller->Panel.get(), {0, 90.0f / 2340}, {1, 2250.0f / 2340});
  EXPECT_EQ(log->Texts(LogLevel::Info),
            (std::vector<std::string>{
                "New safe area applied to SafePanel: x=0, y=90, w=1080, h=2160 on full extents w=1080, h=2340"}));
  Frames(3);
  EXPECT_EQ(log->Count(LogLevel::Info), 1u);

  // Turned on its side: a new size brings a new whole-screen area.
  Screen::SetSize(2340, 1080);
  // Set after the size, because a new size replaces the safe area. The right edge is 132.5 + 2075
  // = 2207.5.
  Screen::SetSafeArea(Rect(132.5f, 0, 2075, 1080));
  Frames(1);
  ExpectAnchors(controller->Panel.get(), {132.5f / 2340, 0}, {2207.5f / 2340, 1});
  EXPECT_TRUE(log->Contains(LogLevel::Info, "x=132.5, y=0, w=2075, h=1080 on full extents w=2340, h=1080"));
}

}  // namespace
