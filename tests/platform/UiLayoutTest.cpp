#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "tests/platform/UiFixture.h"

namespace {

class UiLayout : public UiFixture {
 protected:
  // A child that asks for `preferred` when the group sizes it and is `own` big when it does not.
  static RectTransform* Child(GameObject* parent, const std::string& name, Vector2 preferred, Vector2 own) {
    GameObject* object = Box(name, parent, {0, 0, own.x, own.y});
    auto* element = object->AddComponent<LayoutElement>();
    element->preferredWidthValue = preferred.x;
    element->preferredHeightValue = preferred.y;
    return object->GetComponent<RectTransform>();
  }
};

struct RowCase {
  const char* name;
  TextAnchor alignment;
  bool control;
  bool expand;
  Rect first, second;  // on the canvas
};

TEST_F(UiLayout, HorizontalGroupPlacesChildrenInsideItsPaddingBySpacingAndAlignment) {
  // Row at (100, 100), 600 x 200; padding 10 left, 20 right, 5 top, 15 bottom; spacing 8. The
  // children ask for 100 x 50 and 150 x 50 and are 40 x 30 on their own.
  const std::vector<RowCase> cases{
      {"sized, upper left", TextAnchor::UpperLeft, true, false, {110, 245, 100, 50}, {218, 245, 150, 50}},
      {"sized, centred", TextAnchor::MiddleCenter, true, false, {266, 180, 100, 50}, {374, 180, 150, 50}},
      {"sized and expanded: spare width shared, full inner height",
       TextAnchor::UpperLeft,
       true,
       true,
       {110, 115, 256, 180},
       {374, 115, 306, 180}},
      {"own sizes, lower right", TextAnchor::LowerRight, false, false, {592, 115, 40, 30}, {640, 115, 40, 30}},
  };
  for (const auto& c : cases) {
    GameObject* row = Box("Row", MakeCanvas(), {100, 100, 600, 200});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 20, 5, 15};
    group->spacing = 8;
    group->childAlignment = c.alignment;
    group->childControlWidth = group->childControlHeight = c.control;
    group->childForceExpandWidth = group->childForceExpandHeight = c.expand;
    RectTransform* first = Child(row, "First", {100, 50}, {40, 30});
    Child(row, "Hidden", {500, 500}, {500, 500})->gameObject()->SetActive(false);
    Child(row, "Ignored", {500, 500}, {500, 500})->GetComponent<LayoutElement>()->ignoreLayout = true;
    RectTransform* second = Child(row, "Second", {150, 50}, {40, 30});
    group->LayoutNow();
    ExpectRect(first->WorldRect(), c.first, std::string(c.name) + ": first");
    ExpectRect(second->WorldRect(), c.second, std::string(c.name) + ": second");
    Object::Destroy(row->parent());
    Frames(1);
  }
}

TEST_F(UiLayout, VerticalGroupStacksFromTheTop) {
  GameObject* column = Box("Column", MakeCanvas(), {0, 0, 300, 1000});
  auto* group = column->AddComponent<VerticalLayoutGroup>();
  group->padding.top = 20;
  group->spacing = 10;
  group->childForceExpandHeight = false;
  RectTransform* a = Child(column, "A", {0, 100}, {0, 0});
  RectTransform* b = Child(column, "B", {0, 200}, {0, 0});
  group->LayoutNow();
  ExpectRect(a->WorldRect(), {0, 880, 300, 100}, "first row under the top padding");
  ExpectRect(b->WorldRect(), {0, 670, 300, 200}, "second row below the spacing");
}

TEST_F(UiLayout, LayoutRunsAtTheEndOfTheFrameAfterChangesToTheChildren) {
  GameObject* row = Box("Row", MakeCanvas(), {0, 0, 1000, 100});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->childForceExpandWidth = false;
  RectTransform* a = Child(row, "A", {100, 100}, {0, 0});
  RectTransform* b = Child(row, "B", {100, 100}, {0, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(b->WorldRect().x, 100);
  a->GetComponent<LayoutElement>()->preferredWidthValue = 300;
  EXPECT_FLOAT_EQ(b->WorldRect().x, 100) << "not before the frame ends";
  Frames(1);
  EXPECT_FLOAT_EQ(b->WorldRect().x, 300);
  EXPECT_FLOAT_EQ(a->WorldRect().width, 300);
}

TEST_F(UiLayout, ContentSizeFitterSizesARowToItsChildrenAndATextToItsWords) {
  GameObject* canvas = MakeCanvas();
  GameObject* row = Box("Row", canvas, {0, 0, 10, 10});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->padding = {10, 20, 5, 15};
  group->spacing = 8;
  auto* rowFitter = row->AddComponent<ContentSizeFitter>();
  rowFitter->horizontalFit = rowFitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Child(row, "A", {100, 50}, {0, 0});
  Child(row, "B", {150, 70}, {0, 0});

  // 20-unit text: characters 11 wide, lines 24 high in the headless estimate.
  GameObject* label = Box("Label", canvas, {0, 500, 60, 10});
  auto* text = label->AddComponent<Text>();
  text->fontSize = 20;
  text->text = "Hello world";
  auto* textFitter = label->AddComponent<ContentSizeFitter>();
  textFitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

  Frames(1);
  EXPECT_EQ(RectTransform::Ensure(row)->rect().size(), Vector2(100 + 8 + 150 + 30, 70 + 20));
  EXPECT_EQ(RectTransform::Ensure(label)->rect().size(), Vector2(60, 48)) << "wrapped at its width in two lines";

  textFitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  Frames(1);
  EXPECT_EQ(RectTransform::Ensure(label)->rect().size(), Vector2(121, 24)) << "one line once the width follows";
}

TEST_F(UiLayout, HeadlessTextEstimateBreaksAtSpacesAndCountsCharacters) {
  struct Case {
    const char* text;
    float wrapWidth;
    Vector2 size;  // font size 10: characters 5.5 wide, lines 12 high
  };
  const std::vector<Case> cases{
      {"", 0, {0, 0}},
      {"abc", 0, {16.5f, 12}},
      {"ab\ncdef", 0, {22, 24}},
      {"aaaa bbbb cc", 30, {22, 36}},
      {"abcdefghij", 22, {22, 36}},
      {"Привет", 0, {33, 12}},
  };
  EstimatingTextMeasurer estimate;
  for (const auto& c : cases) {
    const Vector2 size = estimate.Measure(c.text, 10, c.wrapWidth);
    EXPECT_NEAR(size.x, c.size.x, 1e-3f) << c.text;
    EXPECT_NEAR(size.y, c.size.y, 1e-3f) << c.text;
  }
}

}  // namespace
