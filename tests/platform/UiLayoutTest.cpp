/*
 * Checks how layout groups, content fitters and the text estimate turn what children ask for into
 * rectangles. The tests build a small widget tree, then either call `LayoutNow` on a group or run
 * frames, at whose end changed layouts are redone. Expected rectangles are in canvas units with y
 * growing upwards, so the first row of a column has the highest y. The text measurer is static
 * state that outlives a single tree, so a test that swaps it must put it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "tests/platform/UiFixture.h"

namespace {

class UiLayout : public UiFixture {
 protected:
  // A child that asks for `preferred` when the group sizes it and is `own` big when it does not.
  static RectTransform* Child(GameObject* parent, const std::string& name, Vector2 preferred, Vector2 own) {
    // The own size goes into the rectangle and the preferred one into the LayoutElement, so the
    // size seen after a layout tells which of the two the group used.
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

// Inside the padding the row is 570 x 180, from (110, 115) to (680, 295). Sized children and their
// gap take 100 + 8 + 150 = 258 and leave 312: centring starts them at 110 + 156 = 266, while
// expanding adds 156 to each width. With their own sizes they take 88, so lower right starts at
// 680 - 88 = 592.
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
    // The inactive child and the ignored one sit between the two that count. Even an extra spacing
    // for them would show, because Second must start exactly 8 past First's right edge.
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
  // The top edge is at 1000, so A spans 980 down to 880 and, after the gap of 10, B spans 870 down
  // to 670. Expanding heights is off, or the spare height would be shared out between them.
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
  // With expansion on, the 800 spare would be shared and B would start at 500 instead of 100.
  group->childForceExpandWidth = false;
  RectTransform* a = Child(row, "A", {100, 100}, {0, 0});
  RectTransform* b = Child(row, "B", {100, 100}, {0, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(b->WorldRect().x, 100);
  a->GetComponent<LayoutElement>()->preferredWidthValue = 300;
  // The new request is stored at once, but rectangles read in the same frame still show the old
  // layout.
  EXPECT_FLOAT_EQ(b->WorldRect().x, 100) << "not before the frame ends";
  Frames(1);
  EXPECT_FLOAT_EQ(b->WorldRect().x, 300);
  EXPECT_FLOAT_EQ(a->WorldRect().width, 300);
}

// A row inside a column that lays it out; once nothing above drives it, the row lays out its own children.
TEST_F(UiLayout, AnInnerGroupLaysOutItsChildrenOnceNothingAboveDoes) {
  struct Case {
    const char* name;
    std::function<void(GameObject* column, GameObject* row)> change;
  };
  const std::vector<Case> cases{
      {"the column's group switched off",
       [](GameObject* column, GameObject*) { column->GetComponent<VerticalLayoutGroup>()->SetEnabled(false); }},
      {"the column's group destroyed",
       [](GameObject* column, GameObject*) { Object::Destroy(column->GetComponent<VerticalLayoutGroup>()); }},
      {"the row moved out of the column", [](GameObject* column, GameObject* row) { row->SetParent(column->parent()); }},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    GameObject* column = Box("Column", canvas, {0, 0, 1000, 1000});
    column->AddComponent<VerticalLayoutGroup>();
    GameObject* row = Box("Row", column, {0, 0, 1000, 100});
    row->AddComponent<HorizontalLayoutGroup>()->childForceExpandWidth = false;
    RectTransform* a = Child(row, "A", {100, 100}, {0, 0});
    Frames(2);
    c.change(column, row);
    // The change gets a frame of its own before the new width is asked for. A then reaches 300
    // only if the row responds to its own child, not as a side effect of losing the column.
    Frames(1);
    a->GetComponent<LayoutElement>()->preferredWidthValue = 300;
    Frames(1);
    EXPECT_FLOAT_EQ(a->rect().width, 300) << c.name;
    Object::Destroy(canvas);
    Frames(1);
  }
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
  // Just the height is fitted at first, so the width stays 60. The whole text needs 121, while
  // each word needs 55, which gives two lines of 24.
  textFitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

  Frames(1);
  // Widths add up along the row, 258 plus 30 of padding, but across it the tallest child decides:
  // 70 plus 20 of padding.
  EXPECT_EQ(RectTransform::Ensure(row)->rect().size(), Vector2(100 + 8 + 150 + 30, 70 + 20));
  EXPECT_EQ(RectTransform::Ensure(label)->rect().size(), Vector2(60, 48)) << "wrapped at its width in two lines";

  textFitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  Frames(1);
  EXPECT_EQ(RectTransform::Ensure(label)->rect().size(), Vector2(121, 24)) << "one line once the width follows";
}

// A column that sizes itself to a wrapped text, two rows and a picture, inside a holder that is no
// layout of its own. Each case changes one thing the layout reads after the column has settled.
struct SettledColumn {
  GameObject* holder;
  GameObject* column;
  VerticalLayoutGroup* group;
  ContentSizeFitter* fitter;
  Text* label;
  LayoutElement* a;
  LayoutElement* b;
  // Shared with the Image, so a case can change the picture's size without touching the component.
  std::shared_ptr<Sprite> sprite;
};

// Measures every text as one line of 7 units a byte and 30 high.
class WideMeasurer : public ITextMeasurer {
 public:
  // Ignores font size and wrap width, so the 62-byte label measures 434 x 30 however narrow the
  // column is.
  Vector2 Measure(std::string_view text, int, float) override { return {7.0f * text.size(), 30}; }
};

TEST_F(UiLayout, ASettledLayoutIsLaidOutAgainWhenAnythingItReadsChanges) {
  WideMeasurer wide;
  struct Case {
    const char* name;
    std::function<void(SettledColumn&)> change;
    bool moves = true;  // false: the layout puts back what the change undid
  };
  const std::vector<Case> cases{
      {"a longer text", [](SettledColumn& c) { c.label->text += " and then some more words"; }},
      {"a larger font", [](SettledColumn& c) { c.label->fontSize = 30; }},
      {"text no longer wrapped", [](SettledColumn& c) { c.label->wrap = false; }},
      {"a row's preferred height", [](SettledColumn& c) { c.a->preferredHeightValue = 150; }},
      {"a row's minimum height", [](SettledColumn& c) { c.b->minHeightValue = 90; }},
      {"a row's element switched off", [](SettledColumn& c) { c.a->SetEnabled(false); }},
      {"a row left out of the layout", [](SettledColumn& c) { c.a->ignoreLayout = true; }},
      {"a row switched off", [](SettledColumn& c) { c.a->gameObject()->SetActive(false); }},
      {"a row added",
       [](SettledColumn& c) {
         GameObject* row = GameObject::Create("C", c.column);
         RectTransform::Ensure(row);
         row->AddComponent<LayoutElement>()->preferredHeightValue = 70;
       }},
      {"a row destroyed", [](SettledColumn& c) { Object::Destroy(c.b->gameObject()); }},
      {"the rows' order", [](SettledColumn& c) { c.b->gameObject()->SetAsFirstSibling(); }},
      {"the group's spacing", [](SettledColumn& c) { c.group->spacing = 12; }},
      {"the group's padding", [](SettledColumn& c) { c.group->padding.top = 25; }},
      {"the group's alignment", [](SettledColumn& c) { c.group->childAlignment = TextAnchor::UpperRight; }},
      {"the group spreading widths", [](SettledColumn& c) { c.group->childForceExpandWidth = true; }},
      {"the group switched off", [](SettledColumn& c) { c.group->SetEnabled(false); }},
      {"the fitter's width",
       [](SettledColumn& c) { c.fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize; }},
      {"the picture's size", [](SettledColumn& c) { c.sprite->height = 80; }},
      {"the holder's width", [](SettledColumn& c) { RectTransform::Ensure(c.holder)->sizeDelta.x = 200; }},
      {"the column's anchors", [](SettledColumn& c) { RectTransform::Ensure(c.column)->anchorMax.x = 0.5f; }},
      {"a row's scale", [](SettledColumn& c) { RectTransform::Ensure(c.a->gameObject())->localScale.y = 2; }},
      {"another text measurer", [&wide](SettledColumn&) { Text::SetMeasurer(&wide); }},
      {"a row's height set by hand",
       [](SettledColumn& c) { RectTransform::Ensure(c.b->gameObject())->sizeDelta.y = 500; }, false},
      {"a row's place set by hand",
       [](SettledColumn& c) {
         RectTransform::Ensure(c.a->gameObject())->anchoredPosition = {33, -400};
       },
       false},
  };
  for (const auto& c : cases) {
    SettledColumn s;
    s.holder = Box("Holder", MakeCanvas(), {100, 100, 400, 1500});
    s.column = GameObject::Create("Column", s.holder);
    RectTransform* columnRect = RectTransform::Ensure(s.column);
    // Stretched along the holder's top edge with the pivot on it: the width follows the holder's
    // 400, and a new height from the fitter moves the bottom edge, not the top.
    columnRect->anchorMin = {0, 1};
    columnRect->anchorMax = {1, 1};
    columnRect->pivot = {0.5f, 1};
    columnRect->sizeDelta = {0, 10};
    s.group = s.column->AddComponent<VerticalLayoutGroup>();
    // With expansion off, the 50-wide picture leaves room in the 400-wide column, which gives the
    // alignment and width-spreading cases something to move.
    s.group->childForceExpandWidth = s.group->childForceExpandHeight = false;
    s.group->spacing = 4;
    s.fitter = s.column->AddComponent<ContentSizeFitter>();
    s.fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* label = GameObject::Create("Label", s.column);
    s.label = label->AddComponent<Text>();
    s.label->fontSize = 20;
    // At 11 units a character this needs 682, more than the column's 400, so it breaks after
    // "seven" into two lines. The wrapping and width cases depend on that.
    s.label->text = "one two three four five six seven eight nine ten eleven twelve";
    auto child = [&](const char* name, float height) {
      GameObject* row = GameObject::Create(name, s.column);
      RectTransform::Ensure(row);
      auto* element = row->AddComponent<LayoutElement>();
      element->preferredHeightValue = height;
      return element;
    };
    s.a = child("A", 100);
    GameObject* picture = GameObject::Create("Picture", s.column);
    s.sprite = std::make_shared<Sprite>();
    s.sprite->width = 50;
    s.sprite->height = 40;
    picture->AddComponent<Image>()->sprite = s.sprite;
    s.b = child("B", 30);

    // Held by `Ref` because one case destroys B. A destroyed object then yields an empty
    // rectangle, which keeps the lists equal in length and order for `same`.
    const std::vector<Ref<GameObject>> watched{s.column, label, s.a->gameObject(), picture, s.b->gameObject()};
    auto rects = [&] {
      std::vector<Rect> out;
      for (const Ref<GameObject>& object : watched) {
        out.push_back(object ? RectTransform::Ensure(object.get())->WorldRect() : Rect{});
      }
      return out;
    };
    auto same = [](const std::vector<Rect>& x, const std::vector<Rect>& y) {
      for (size_t i = 0; i < x.size(); ++i) {
        if (!(x[i].x == y[i].x && x[i].y == y[i].y && x[i].width == y[i].width && x[i].height == y[i].height))
          return false;
      }
      return true;
    };
    // The column must have settled first, or a late step of its first layout could pass for the
    // effect of the change.
    Frames(3);
    const std::vector<Rect> settled = rects();
    c.change(s);
    Frames(1);
    const std::vector<Rect> framed = rects();
    // If the frame missed a change, this call moves some rectangle and the first check fails. The
    // second check catches a change that had no visible effect, or one the layout should have
    // undone.
    s.group->LayoutNow();
    EXPECT_TRUE(same(framed, rects())) << c.name << ": the frame's layout is a full rebuild's";
    EXPECT_EQ(!same(framed, settled), c.moves) << c.name;
    // Restores the default before the next case builds its label; `wide` is a local of this test
    // and must not stay installed after it.
    Text::SetMeasurer(nullptr);
    Object::Destroy(s.holder->parent());
    Frames(1);
  }
}

TEST_F(UiLayout, HeadlessTextEstimateBreaksAtSpacesAndCountsCharacters) {
  struct Case {
    const char* text;
    float wrapWidth;
    Vector2 size;  // font size 10: characters 5.5 wide, lines 12 high
  };
  // A wrap width of 0 means no wrapping. At 30 five characters fit, so each word gets its own line
  // and the widest is 4 x 5.5 = 22. A word that is too long is cut: ten letters at 22 make lines
  // of 4, 4 and 2. The Cyrillic word is 12 bytes in UTF-8 but counts as 6 characters.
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
