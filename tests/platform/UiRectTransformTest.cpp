/*
 * Checks where a RectTransform puts its widget: inside its parent, under scaled and changing
 * parents, at the root, and from screen pixels to canvas units. The tests set fields and read the
 * rectangles back without running a frame, so a read has to reflect the latest change. Screen size
 * and safe area are static state, which the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/UiFixture.h"

namespace {

class UiRect : public UiFixture {};

// The size is the anchor span plus `sizeDelta`. The pivot point lies at the `pivot` fraction of
// that span, moved by `anchoredPosition`. For the stretched case the width is 400 - 40 = 360 and
// the pivot is at 200 - 10 = 190, so the left edge is at 190 - 180 = 10, or 110 on the canvas.
struct PlacementCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect world;  // inside a 400 x 600 parent whose lower-left corner is at (100, 200)
};

TEST_F(UiRect, AnchorsPivotPositionAndSizeGiveTheRectangleInsideTheParent) {
  const std::vector<PlacementCase> cases{
      {"fresh widget: centred 100 x 100",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {250, 450, 100, 100}},
      {"stretched, inset 10/20 at the lower left and 30/40 at the upper right",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-10, -10},
       {-40, -60},
       {110, 220, 360, 540}},
      {"upper-right corner, pivot on it, 5 in", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 60}, {445, 735, 50, 60}},
      {"anchors across the middle half, 20 narrower, pivot on the left",
       {0.25f, 0.5f},
       {0.75f, 0.5f},
       {0, 0.5f},
       {10, 0},
       {-20, 80},
       {210, 460, 180, 80}},
      {"lower-left pivot moved off the anchor", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {10, 20}, {130, 240, 10, 20}},
  };
  GameObject* parent = Box("Parent", MakeCanvas(), {100, 200, 400, 600});
  for (const auto& c : cases) {
    auto* rect = RectTransform::Ensure(GameObject::Create(c.name, parent));
    rect->anchorMin = c.anchorMin;
    rect->anchorMax = c.anchorMax;
    rect->pivot = c.pivot;
    rect->anchoredPosition = c.anchoredPosition;
    rect->sizeDelta = c.sizeDelta;
    ExpectRect(rect->WorldRect(), c.world, c.name);
    // The own rectangle has the same size, with the pivot at the origin.
    ExpectRect(rect->rect(), {-c.pivot.x * c.world.width, -c.pivot.y * c.world.height, c.world.width, c.world.height},
               c.name);
    // Reckoned from the sizes alone, exactly as the frame on the canvas has it.
    EXPECT_EQ(rect->rect(), rect->WorldFrame().rect) << c.name;
  }
}

TEST_F(UiRect, OffsetsAndSizeSettersKeepTheAnchorsAndMoveOnlyTheirEdges) {
  GameObject* parent = Box("Parent", MakeCanvas(), {100, 200, 400, 600});
  auto* rect = RectTransform::Ensure(GameObject::Create("Child", parent));
  rect->Stretch();
  rect->SetOffsetMin({10, 20});
  rect->SetOffsetMax({-30, -40});
  ExpectRect(rect->WorldRect(), {110, 220, 360, 540}, "offsets");
  EXPECT_EQ(rect->offsetMin(), Vector2(10, 20));
  EXPECT_EQ(rect->offsetMax(), Vector2(-30, -40));

  // The pivot stays at (290, 490), so the new corner is 290 - 150 = 140 and 490 - 50 = 440. The
  // anchors still span 400 x 600, which makes `sizeDelta` (-100, -500).
  rect->SetSize({300, 100});  // about the centre pivot
  EXPECT_EQ(rect->anchorMin, Vector2(0, 0));
  EXPECT_EQ(rect->anchorMax, Vector2(1, 1));
  ExpectRect(rect->WorldRect(), {140, 440, 300, 100}, "resized about the pivot");
}

TEST_F(UiRect, ParentsAndTheirScalesCarryDownToTheWorldRectangle) {
  GameObject* canvas = MakeCanvas();
  GameObject* outer = Box("Outer", canvas, {100, 200, 400, 600});
  // Scale shrinks offsets as well as sizes: inner starts at 100 + 40 x 0.5 = 120 and is 100 wide,
  // and leaf starts 5 further in. `Box` puts the pivot on the lower-left corner, so outer's own
  // corner does not move.
  RectTransform::Ensure(outer)->localScale = {0.5f, 0.5f, 1};
  GameObject* inner = Box("Inner", outer, {40, 60, 200, 200});
  GameObject* leaf = Box("Leaf", inner, {10, 10, 100, 100});
  ExpectRect(RectTransform::Ensure(inner)->WorldRect(), {120, 230, 100, 100}, "inner");
  ExpectRect(RectTransform::Ensure(leaf)->WorldRect(), {125, 235, 50, 50}, "leaf");
  EXPECT_EQ(RectTransform::Ensure(leaf)->lossyScale(), Vector2(0.5f, 0.5f));

  // Moving the parent moves the whole branch.
  RectTransform::Ensure(outer)->anchoredPosition = {0, 0};
  ExpectRect(RectTransform::Ensure(leaf)->WorldRect(), {25, 35, 50, 50}, "after the parent moved");
}

// A stretched widget follows whichever rectangle is above it now.
TEST_F(UiRect, AWidgetIsLaidInTheRectangleAboveItAfterTheTreeChanges) {
  struct Case {
    const char* name;
    std::function<void(GameObject* holder, GameObject* plain, GameObject* child)> change;
    float width;  // of the child afterwards
  };
  const std::vector<Case> cases{
      {"moved under another widget", [](GameObject* holder, GameObject*, GameObject* child) { child->SetParent(holder); },
       300},
      {"a rectangle given to the plain object between",
       [](GameObject*, GameObject* plain, GameObject*) { RectTransform::Ensure(plain)->sizeDelta = {200, 10}; }, 200},
      {"the rectangle above taken away",
       [this](GameObject* holder, GameObject*, GameObject* child) {
         // The check for 150 proves the child was laid in `between` first. The component is
         // destroyed immediately because the widths are read with no frame in between.
         GameObject* between = Box("Between", holder, {0, 0, 150, 10});
         child->SetParent(between);
         EXPECT_EQ(child->GetComponent<RectTransform>()->rect().width, 150);
         engine.DestroyImmediate(between->GetComponent<RectTransform>());
       },
       300},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    GameObject* outer = Box("Outer", canvas, {0, 0, 500, 100});
    GameObject* holder = Box("Holder", canvas, {0, 0, 300, 100});
    // It has no rectangle, so the stretched child looks past it to outer.
    GameObject* plain = GameObject::Create("Plain", outer);
    auto* child = RectTransform::Ensure(GameObject::Create("Child", plain));
    child->Stretch();
    // Reading before the change matters: a width remembered from the old tree would show up in the
    // reads after it.
    EXPECT_EQ(child->rect().width, 500) << c.name;
    c.change(holder, plain, child->gameObject());
    EXPECT_EQ(child->rect().width, c.width) << c.name;
    EXPECT_EQ(child->WorldRect().width, c.width) << c.name;
    engine.DestroyImmediate(canvas);
  }
}

TEST_F(UiRect, RootCanvasCoversTheCanvasWhateverItsOwnNumbersSay) {
  GameObject* canvas = MakeCanvas();
  auto* rect = RectTransform::Ensure(canvas);
  rect->anchoredPosition = {300, 300};
  rect->sizeDelta = {5, 5};
  ExpectRect(rect->WorldRect(), {0, 0, Screen::kCanvasWidth, Screen::kCanvasHeight}, "canvas");
  EXPECT_EQ(rect->rect(), rect->WorldFrame().rect);

  // A plain root widget is laid against the canvas by its own numbers.
  GameObject* plain = Box("Plain", nullptr, {10, 20, 30, 40});
  ExpectRect(RectTransform::Ensure(plain)->WorldRect(), {10, 20, 30, 40}, "plain root");
  EXPECT_EQ(RectTransform::Ensure(plain)->rect(), RectTransform::Ensure(plain)->WorldFrame().rect);
}

TEST_F(UiRect, ScreenPixelsMapToTheLetterboxedCanvas) {
  // Twice as wide as the portrait canvas fits: bars left and right, half a pixel per unit.
  Screen::SetSize(1080, 960);
  // The height decides, 960 / 1920 = 0.5, since the width alone would allow 1. The canvas is then
  // 540 pixels wide, leaving 270 on each side.
  EXPECT_FLOAT_EQ(Screen::canvasScale(), 0.5f);
  ExpectRect(Screen::canvasPixelRect(), {270, 0, 540, 960}, "canvas on the screen");
  // Pixel x 270 is the canvas's left edge and 810 its right. The way back adds the bar again: 540
  // x 0.5 + 270 = 540.
  EXPECT_EQ(Screen::ScreenToCanvas({270, 0}), Vector2(0, 0));
  EXPECT_EQ(Screen::ScreenToCanvas({810, 960}), Vector2(1080, 1920));
  EXPECT_EQ(Screen::CanvasToScreen({540, 960}), Vector2(540, 480));
  // A new size forgets the old safe area.
  Screen::SetSafeArea({0, 40, 1080, 880});
  EXPECT_EQ(Screen::safeArea(), Rect(0, 40, 1080, 880));
  // The old area, 1080 wide, would not fit a 720-wide screen, so the whole new screen counts as
  // safe until another area is set.
  Screen::SetSize(720, 1280);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 720, 1280));
}

}  // namespace
