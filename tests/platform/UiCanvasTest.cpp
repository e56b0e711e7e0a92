/*
 * Checks the list of drawn objects that a canvas walk produces: its order, and the state each
 * entry carries about components, group alpha, locks and clipping. Trees of boxes are built under
 * canvases, the list is taken, and entries are looked up by object name. Entries inherit from the
 * objects above them, so several tests change a parent and then read the child. The last test also
 * compares each entry with the answers the single-object queries give.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "tests/platform/UiFixture.h"

namespace {

class UiCanvas : public UiFixture {
 protected:
  // Reduces a list to object names in draw order, so a whole walk can be compared at once.
  static std::vector<std::string> Names(const std::vector<Canvas::Drawn>& list) {
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d.object->name);
    return out;
  }
  // Returns a reference into the given list, so that list must outlive the result. The first match
  // wins, which makes unique names within a tree necessary.
  static const Canvas::Drawn& Find(const std::vector<Canvas::Drawn>& list, const std::string& name) {
    for (const auto& d : list) {
      if (d.object->name == name) return d;
    }
    // A missing name is reported without ending the test. The static empty entry gives the caller
    // a valid reference to go on with.
    static const Canvas::Drawn none;
    ADD_FAILURE() << name << " not drawn";
    return none;
  }
};

TEST_F(UiCanvas, DrawOrderSortsCanvasesAndWalksEachTreeParentFirst) {
  GameObject* curtain = MakeCanvas("Curtain", 10);
  Box("Veil", curtain, {0, 0, 10, 10});
  GameObject* scene = MakeCanvas("Scene");
  GameObject* window = Box("Window", scene, {0, 0, 10, 10});
  Box("Title", window, {0, 0, 10, 10});
  Box("Closed", window, {0, 0, 10, 10})->SetActive(false);
  Box("Footer", scene, {0, 0, 10, 10});
  GameObject* off = MakeCanvas("Off");
  Box("Unseen", off, {0, 0, 10, 10});
  // Only the canvas component is disabled, yet its whole branch drops out, the Off object
  // included. Closed above leaves the list by being inactive instead.
  off->GetComponent<Canvas>()->SetEnabled(false);
  GameObject* back = MakeCanvas("Back", -1);
  Box("Wall", back, {0, 0, 10, 10});

  // Canvases sort by order: -1, then 0, then 10, whatever the order they were made in. Within one,
  // a parent precedes its children and siblings keep the order of creation.
  EXPECT_EQ(Names(Canvas::DrawList()),
            (std::vector<std::string>{"Back", "Wall", "Scene", "Window", "Title", "Footer", "Curtain", "Veil"}));
}

TEST_F(UiCanvas, ACanvasInsideAPlainBranchDrawsInItsOwnBatchAfterTheBranch) {
  // Roots without a canvas draw as order 0; a canvas met inside one opens a batch of its own, so the
  // branch's later objects still draw before it.
  GameObject* holder = GameObject::Create("Holder");
  RectTransform::Ensure(holder);
  GameObject* inner = MakeCanvas("Inner");
  inner->SetParent(holder);
  Box("InnerChild", inner, {0, 0, 10, 10});
  Box("After", holder, {0, 0, 10, 10});
  GameObject* raised = MakeCanvas("Raised", 3);
  raised->SetParent(Box("Stand", holder, {0, 0, 10, 10}));
  GameObject* scene = MakeCanvas("Scene");
  Box("Footer", scene, {0, 0, 10, 10});

  // Holder's own batch comes first, with After and Stand in it. Inner follows with order 0, then
  // Scene, a later root of the same order. Raised has order 3 and so goes behind Scene, although
  // it sits inside Holder.
  EXPECT_EQ(Names(Canvas::DrawList()),
            (std::vector<std::string>{"Holder", "After", "Stand", "Inner", "InnerChild", "Scene", "Footer", "Raised"}));
  // Starting from one object gives the same batches for its branch alone, so Scene and Footer are
  // absent.
  EXPECT_EQ(Names(Canvas::DrawList(*holder)),
            (std::vector<std::string>{"Holder", "After", "Stand", "Inner", "InnerChild", "Raised"}));
}

// What a widget holds is seen by the next list after it changes, however many lists came before.
TEST_F(UiCanvas, AListSeesTheComponentsAddedRemovedAndSwitchedSinceTheLast) {
  // The first two flags are read from the card itself; clip and alpha are read from its label,
  // since those pass down from the card.
  struct Seen {
    bool graphic, control, clipped;
    float alpha;
    bool drawn = true;
  };
  struct Case {
    const char* name;
    std::function<void(GameObject* card, Engine& engine)> change;
    Seen seen;  // of the card's label afterwards
  };
  const std::vector<Case> cases{
      {"the picture switched off", [](GameObject* card, Engine&) { card->GetComponent<Image>()->SetEnabled(false); },
       {false, true, false, 1}},
      {"the picture destroyed",
       [](GameObject* card, Engine& engine) { engine.DestroyImmediate(card->GetComponent<Image>()); },
       {false, true, false, 1}},
      {"the control switched off", [](GameObject* card, Engine&) { card->GetComponent<Button>()->SetEnabled(false); },
       {true, false, false, 1}},
      {"a group added", [](GameObject* card, Engine&) { card->AddComponent<CanvasGroup>()->alpha = 0.5f; },
       {true, true, false, 0.5f}},
      {"a mask added", [](GameObject* card, Engine&) { card->AddComponent<RectMask2D>(); }, {true, true, true, 1}},
      {"a switched-off canvas added",
       [](GameObject* card, Engine&) { card->AddComponent<Canvas>()->SetEnabled(false); },
       {true, true, false, 1, false}},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    GameObject* card = Box("Card", canvas, {0, 0, 100, 100});
    card->AddComponent<Image>();
    card->AddComponent<Button>();
    Box("Label", card, {0, 0, 10, 10});
    // Lists are taken before the change so that state kept from one list to the next would show up
    // as a stale answer below.
    for (int i = 0; i < 2; ++i) Canvas::DrawList();
    c.change(card, engine);
    const auto list = Canvas::DrawList();
    const bool drawn = std::any_of(list.begin(), list.end(), [](const Canvas::Drawn& d) { return d.object->name == "Card"; });
    EXPECT_EQ(drawn, c.seen.drawn) << c.name;
    // Under a switched-off canvas neither card nor label is in the list, so there is nothing
    // further to look up.
    if (drawn) {
      const Canvas::Drawn& own = Find(list, "Card");
      EXPECT_EQ(own.graphic != nullptr, c.seen.graphic) << c.name;
      EXPECT_EQ(own.selectable != nullptr, c.seen.control) << c.name;
      const Canvas::Drawn& label = Find(list, "Label");
      EXPECT_EQ(label.clip.has_value(), c.seen.clipped) << c.name;
      EXPECT_EQ(label.groupAlpha, c.seen.alpha) << c.name;
    }
    // Removed at once, so the next case's lookup by name cannot find this card.
    engine.DestroyImmediate(canvas);
  }
}

TEST_F(UiCanvas, GroupsAndMasksPassDownTheirAlphaLocksAndClips) {
  GameObject* canvas = MakeCanvas();
  GameObject* window = Box("Window", canvas, {100, 100, 600, 600});
  auto* fade = window->AddComponent<CanvasGroup>();
  fade->alpha = 0.5f;
  fade->interactable = false;
  window->AddComponent<RectMask2D>();
  GameObject* panel = Box("Panel", window, {300, 300, 600, 600});  // sticks out at the upper right
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  panel->AddComponent<RectMask2D>();
  GameObject* free = Box("Free", panel, {0, 0, 50, 50});
  auto* own = free->AddComponent<CanvasGroup>();
  // Cuts the chain at this object: the two alphas of 0.5 and the window's lock no longer reach the
  // leaf. The object's own settings still pass down, which is why the leaf does not block
  // raycasts.
  own->ignoreParentGroups = true;
  own->blocksRaycasts = false;
  Box("Leaf", free, {0, 0, 10, 10})->AddComponent<Image>();

  const auto list = Canvas::DrawList();
  // 0.5 from the window times 0.5 from the panel.
  EXPECT_FLOAT_EQ(Find(list, "Panel").groupAlpha, 0.25f);
  EXPECT_FALSE(Find(list, "Panel").groupsInteractable);
  ASSERT_TRUE(Find(list, "Panel").clip.has_value());
  // The window spans 100 to 700 on both axes. The panel is placed relative to it and spans 400 to
  // 1000, so the overlap starts at 400 and is 300 wide and high.
  ExpectRect(*Find(list, "Panel").clip, {400, 400, 300, 300}, "both masks");
  const auto& leaf = Find(list, "Leaf");
  EXPECT_FLOAT_EQ(leaf.groupAlpha, 1);
  EXPECT_TRUE(leaf.groupsInteractable);
  EXPECT_FALSE(leaf.groupsBlockRaycasts);
  // Masks are not groups: ignoring the groups above keeps their clip.
  ExpectRect(*leaf.clip, {400, 400, 300, 300}, "leaf clip");

  // The walk agrees with the questions asked of one object at a time.
  for (const auto& d : list) {
    ExpectRect(d.worldRect, d.rectTransform->WorldRect(), d.object->name);
    // The walk carries these values downwards, while the static queries answer for one object, so
    // a change to either side has to keep both in step.
    EXPECT_FLOAT_EQ(d.groupAlpha, CanvasGroup::GroupAlpha(d.object)) << d.object->name;
    EXPECT_EQ(d.groupsInteractable, CanvasGroup::GroupsAllowInteraction(d.object)) << d.object->name;
    EXPECT_EQ(d.groupsBlockRaycasts, CanvasGroup::GroupsBlockRaycasts(d.object)) << d.object->name;
  }
  EXPECT_FLOAT_EQ(Find(list, "Leaf").rectTransform->gameObject()->GetComponent<Image>()->EffectiveAlpha(), 1);
}

}  // namespace
