/*
 * Drives a two-tab folder through Activate and checks which button can be pressed, which content
 * and sprite are up, and whether the lines are switched on. SetUp wires every part by hand; the
 * helpers then put the inventory and the lines into a known state before Activate is called. The
 * inventory sits in DataManager's shared state rather than in the fixture, so it has to be cleared
 * after a test or its count would reach the next one.
 */
#include "presentation/FolderSwitch.h"

#include <gtest/gtest.h>

#include "platform/ui/ScrollRect.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

namespace {

class Folder : public EngineFixture {
 protected:
  FolderSwitch* folder = nullptr;
  Image* image = nullptr;

  void SetUp() override {
    GameObject* root = GameObject::Create("IAPFolder");
    image = root->AddComponent<Image>();
    folder = root->AddComponent<FolderSwitch>();
    folder->leftTab = GameObject::Create("LeftTab", root)->AddComponent<Button>();
    folder->rightTab = GameObject::Create("RightTab", root)->AddComponent<Button>();
    folder->leftContent = GameObject::Create("Inventory", root);
    folder->rightContent = GameObject::Create("Shop", root);
    folder->left = std::make_shared<Sprite>();
    folder->right = std::make_shared<Sprite>();
    for (const char* name : {"LineTop", "LineBottom"}) folder->lines.push_back(GameObject::Create(name, root));
  }
  void TearDown() override { DataManager::state().inventory.reset(); }

  // Default-built items are enough because the tests vary just the count. Items(0) would leave an
  // inventory that exists but is empty, which is not the same as the reset one.
  void Items(size_t count) { DataManager::state().inventory = std::vector<Item>(count); }
  void Lines(bool shown) {
    for (auto& line : folder->lines) line->SetActive(shown);
  }
  // Not the opposite of LinesHidden: with one line on and one off both return false, so checking
  // the two together catches a half-switched pair.
  bool LinesShown() const { return folder->lines[0]->activeSelf() && folder->lines[1]->activeSelf(); }
  bool LinesHidden() const { return !folder->lines[0]->activeSelf() && !folder->lines[1]->activeSelf(); }
};

TEST_F(Folder, EachTabShowsItsContentPictureAndLeavesTheOtherTabPressable) {
  Items(10);
  folder->leftContent->AddComponent<ScrollRect>();

  folder->Activate(true);
  EXPECT_TRUE(folder->leftTab->interactable);
  EXPECT_FALSE(folder->rightTab->interactable);
  EXPECT_FALSE(folder->leftContent->activeSelf());
  EXPECT_TRUE(folder->rightContent->activeSelf());
  EXPECT_EQ(image->sprite, folder->right);
  EXPECT_TRUE(LinesHidden());

  folder->Activate(false);
  EXPECT_FALSE(folder->leftTab->interactable);
  EXPECT_TRUE(folder->rightTab->interactable);
  EXPECT_TRUE(folder->leftContent->activeSelf());
  EXPECT_FALSE(folder->rightContent->activeSelf());
  EXPECT_EQ(image->sprite, folder->left);
  EXPECT_TRUE(LinesShown());
}

struct LinesCase {
  const char* name;
  size_t items;
  bool scrolls;
  bool shownBefore;
  bool shownAfter;
};

TEST_F(Folder, LeftTabShowsLinesOnlyForALongScrollingInventory) {
  const LinesCase cases[] = {
      {"six items: hidden lines stay hidden", 6, true, false, false},
      {"six items: shown lines stay shown", 6, true, true, true},
      {"seven items in a scroll view: shown", 7, true, false, true},
      {"seven items without a scroll view: unchanged", 7, false, false, false},
      {"no inventory at all: unchanged", 0, true, true, true},
  };
  for (const auto& c : cases) {
    if (c.items > 0) {
      Items(c.items);
    } else {
      DataManager::state().inventory.reset();
    }
    // The folder is reused from case to case, so the ScrollRect is added or removed to fit the
    // row. Removal is immediate because no frame runs before Activate looks at the content.
    if (auto* scroll = folder->leftContent->GetComponent<ScrollRect>(); scroll && !c.scrolls) {
      engine.DestroyImmediate(scroll);
    } else if (!scroll && c.scrolls) {
      folder->leftContent->AddComponent<ScrollRect>();
    }
    // Set afresh for each row, since "unchanged" means nothing if the lines still carry the
    // previous row's result.
    Lines(c.shownBefore);
    folder->Activate(false);
    EXPECT_EQ(LinesShown(), c.shownAfter) << c.name;
    EXPECT_EQ(LinesHidden(), !c.shownAfter) << c.name;
  }
}

TEST_F(Folder, UnwiredPartsAreSkipped) {
  folder->leftTab = nullptr;
  folder->rightContent = nullptr;
  // A null after two real lines, so the loop over the lines meets a gap as well as the missing tab
  // and content.
  folder->lines.push_back(nullptr);
  folder->Activate(true);
  folder->Activate(false);
  EXPECT_TRUE(folder->rightTab->interactable);
  EXPECT_TRUE(folder->leftContent->activeSelf());
}

}  // namespace
