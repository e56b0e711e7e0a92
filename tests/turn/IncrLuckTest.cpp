// The luck boost window: the price and the danger warning, the figure and chance bars, paying with
// exactly enough karma, and the star bar itself.
#include <gtest/gtest.h>

#include "platform/anim/AnimatorStates.h"
#include "platform/ui/RectTransform.h"
#include "presentation/AnimationAction.h"
#include "tests/turn/TurnFixture.h"
#include "turn/StarsSlider.h"

namespace {

// Drives the two luck windows on the shared turn scene and, at the end, a single star bar built by
// hand. A test first writes what a window is to read into the DataManager statics (the chosen
// variant, the figures, the karma, the current event), then calls Show and compares the widgets.
// The order matters, since Show is the step that fills them. Rounds of a loop share one scene, so
// a round ends by switching the window off before the next Show.
class IncrLuckTest : public TurnFixture {
 protected:
  IncrLuckTest() {
    DataManager::state() = Serving();
    Build();
    luckWithStats->stat = Bar("Stat");
    luckWithStats->chance = Bar("Chance");
    Open();
    Frames(1);
  }
  StarsSlider* Bar(const std::string& name) {
    GameObject* object = GameObject::Create(name, luckWithStats->gameObject());
    auto* bar = object->AddComponent<StarsSlider>();
    bar->self = RectTransform::Ensure(object);
    // No mask or stars are wired here, as the window tests read back only the bar's value.
    bar->self->sizeDelta = {300, 60};
    return bar;
  }
  void Select(std::int32_t karmaCost, OptionalText depStat) {
    DataManager::selected() = Variant(8, "v_bribe");
    DataManager::selected().karmaCost = karmaCost;
    DataManager::selected().depStat = std::move(depStat);
  }
};

TEST_F(IncrLuckTest, FigureAndChanceBarsFollowTheVariantsFigure) {
  struct Case {
    const char* depStat;
    int strength, vitality, agility;
    float stat, chance;
  };
  // The rows fit figure / 6, cut to 0..1, for the figure bar and 0.2 + 0.6 times that for the
  // chance bar: 3 gives 0.5 and 0.5, 9 is cut to 1.0 and gives 0.8, -2 is cut to 0 and gives 0.2.
  // The charisma row gets its 0.5 from agility 3, so a name outside the three figures is expected
  // to read agility.
  const std::vector<Case> cases = {
      {"strength", 3, 0, 0, 0.5f, 0.5f}, {"strength", 9, 0, 0, 1.0f, 0.8f}, {"strength", -2, 5, 5, 0.0f, 0.2f},
      {"vitality", 0, 6, 0, 1.0f, 0.8f}, {"agility", 6, 6, 0, 0.0f, 0.2f},  {"charisma", 0, 0, 3, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.depStat) + " " + std::to_string(c.strength));
    DataManager::state().strength = c.strength;
    DataManager::state().vitality = c.vitality;
    DataManager::state().agility = c.agility;
    Select(5, c.depStat);
    luckWithStats->Show();
    EXPECT_FLOAT_EQ(luckWithStats->stat->Value(), c.stat);
    EXPECT_FLOAT_EQ(luckWithStats->chance->Value(), c.chance);
    EXPECT_EQ(luckWithStats->cost->text, "5");
    luckWithStats->gameObject()->SetActive(false);
  }
  Select(5, "strength");
  luckWithStats->Show();
  EXPECT_EQ(luckWithStats->statLabel->text, "Strength");
}

TEST_F(IncrLuckTest, ShowRefreshesTheKarmaCountersAndWarnsOfADeadlyEvent) {
  std::vector<std::int32_t> karmaShown;
  Subscription counter(DataManager::KarmaChanged(), [&](std::int32_t karma) { karmaShown.push_back(karma); });
  for (const auto& [drama, warns] :
       std::vector<std::pair<OptionalText, bool>>{{"critical", true}, {"normal", false}, {std::nullopt, false}}) {
    DataManager::currentEvent().eventDrama = drama;
    Select(3, "none");
    luck->Show();
    EXPECT_EQ(luck->deadDanger->activeSelf(), warns) << drama.value_or("missing");
    luck->gameObject()->SetActive(false);
  }
  // Show announces the karma though nothing has changed it, so three rounds leave three equal
  // values.
  EXPECT_EQ(karmaShown, (std::vector<std::int32_t>{10, 10, 10}));
}

TEST_F(IncrLuckTest, ExactlyEnoughKarmaPaysOneLessOpensTheShopTab) {
  for (const auto& [karma, pays] : std::vector<std::pair<int, bool>>{{5, true}, {4, false}}) {
    SCOPED_TRACE(karma);
    DataManager::Karma(karma);
    purchasePanel->SetActive(false);
    Select(5, "none");
    luck->Show();
    // The list may already hold earlier requests, so only its growth during IncreaseChance is
    // compared.
    const size_t sent = http().Sent().size();
    luck->IncreaseChance();
    EXPECT_EQ(http().Sent().size() - sent, pays ? 1u : 0u);
    EXPECT_EQ(DataManager::Karma(), pays ? 0 : karma);
    EXPECT_EQ(DataManager::Cache().State().karma, pays ? 0 : karma) << "the cache follows the karma";
    EXPECT_EQ(purchasePanel->activeSelf(), !pays);
    // The trigger may still be waiting or may already have moved the animator on, so either sign
    // counts as closing.
    EXPECT_EQ(
        luck->anim->IsTriggerSet(IncrLuckController::HIDE_TRIGGER) || luck->anim->IsInState(AnimatorState::DISABLE),
        pays);
    luck->gameObject()->SetActive(false);
  }
}

TEST_F(IncrLuckTest, HideClosesReportsAndRunsTheFirstAnimationAction) {
  int action = 0, closed = 0;
  luck->gameObject()->AddComponent<Ostrel::AnimationAction>()->actions = {[&] { ++action; }};
  Subscription listener(luck->WindowClosed, [&] { ++closed; });
  Select(3, "none");
  luck->Show();
  luck->HideButtons();
  // HideButtons locks the button; Hide has to unlock it, or the window would come up with a dead
  // button next time.
  EXPECT_FALSE(luck->incr->interactable);
  luck->Hide();
  EXPECT_TRUE(luck->incr->interactable);
  EXPECT_FALSE(luck->gameObject()->activeSelf());
  EXPECT_EQ(action, 1);
  EXPECT_EQ(closed, 1);
}

class StarsSliderTest : public EngineFixture {
 protected:
  GameObject* root = GameObject::Create("Bar");
  StarsSlider* bar = nullptr;
  StarsSliderTest() {
    // The bar stays off while it is wired, so that it first measures its width when the test
    // switches it on.
    root->SetActive(false);
    bar = root->AddComponent<StarsSlider>();
    bar->self = RectTransform::Ensure(root);
    bar->self->sizeDelta = {250, 50};
    bar->mask = RectTransform::Ensure(GameObject::Create("Mask", root));
    bar->active = RectTransform::Ensure(GameObject::Create("Active", bar->mask->gameObject()));
    for (int i = 0; i < 5; ++i) {
      bar->bgStars.push_back(GameObject::Create("Bg" + std::to_string(i), root));
      bar->activeStars.push_back(GameObject::Create("Star" + std::to_string(i), bar->active->gameObject()));
    }
    bar->horizontals.push_back(bar->active->gameObject()->AddComponent<HorizontalLayoutGroup>());
    bar->spacing = 7;
  }
};

TEST_F(StarsSliderTest, ValueIsClampedAndSizesTheClipFromTheLastMeasuredWidth) {
  bar->starsCount = 3;
  bar->Value(0.5f);
  // With no width measured the clip is 0 x 0.5 = 0; once the bar is on, 0.4 of its 250 must give
  // 100.
  EXPECT_FLOAT_EQ(bar->mask->size().x, 0) << "not measured yet";
  root->SetActive(true);
  EXPECT_FLOAT_EQ(bar->width, 250);
  EXPECT_FLOAT_EQ(bar->active->size().x, 250);
  EXPECT_FLOAT_EQ(bar->horizontals[0]->spacing, 7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bar->bgStars[i]->activeSelf(), i < 3) << i;
    EXPECT_EQ(bar->activeStars[i]->activeSelf(), i < 3) << i;
  }
  for (const auto& [set, kept] : std::vector<std::pair<float, float>>{{0.4f, 0.4f}, {1.5f, 1.0f}, {-0.2f, 0.0f}}) {
    bar->Value(set);
    EXPECT_FLOAT_EQ(bar->Value(), kept);
    EXPECT_FLOAT_EQ(bar->mask->size().x, 250 * kept);
  }
}

}  // namespace
