/*
 * Checks small components that react to one direct call: showing or hiding an object, running a
 * stored action, pointing at the right texts after a copy, or keeping a place among siblings. The
 * tests share no state and need no order; each builds its own objects and none runs a frame.
 * Actions append to a local list, so a check covers the order and number of runs as well as which
 * action ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "presentation/Activator.h"
#include "presentation/AnimationAction.h"
#include "presentation/BackShadowController.h"
#include "presentation/CalendarParts.h"
#include "presentation/TargetActivator.h"
#include "presentation/ToggleSwitch.h"
#include "tests/support/EngineFixture.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(EngineFixture, ActivatorShowsAndHidesItsOwnObject) {
  GameObject* panel = GameObject::Create("Panel");
  auto* activator = panel->AddComponent<Activator>();
  activator->Disactivate();
  EXPECT_FALSE(panel->activeSelf());
  activator->Activate();  // callable while its object is hidden, as an animation event on a parent is
  EXPECT_TRUE(panel->activeSelf());
  // A second call on an object already shown must leave it shown, so Activate is no toggle.
  activator->Activate();
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(EngineFixture, TargetActivatorShowsItsTargetOnlyForOne) {
  GameObject* target = GameObject::Create("Stamp");
  auto* activator = GameObject::Create("Page")->AddComponent<TargetActivator>();
  activator->go = target;
  // 2 and -1 would both pass as true if the number were read as a bool; here they hide the target.
  // The second 1 shows that a hidden target comes back.
  const std::vector<std::pair<int, bool>> cases{{1, true}, {2, false}, {1, true}, {0, false}, {-1, false}};
  for (const auto& [x, shown] : cases) {
    activator->Activate(x);
    EXPECT_EQ(target->activeSelf(), shown) << x;
  }
  activator->go = nullptr;
  activator->Activate(1);  // nothing wired: nothing to show
}

TEST_F(EngineFixture, ToggleSwitchRunsTheActionOfTheToggleValue) {
  Strings ran;
  auto* toggleSwitch = GameObject::Create("Sound")->AddComponent<Ostrel::ToggleSwitch>();
  toggleSwitch->OnTrue = [&] { ran.push_back("on"); };
  toggleSwitch->OnFalse = [&] { ran.push_back("off"); };
  toggleSwitch->Action(true);
  toggleSwitch->Action(false);
  // The same value twice: the action runs at each call, not just when the value changes.
  toggleSwitch->Action(false);
  EXPECT_EQ(ran, (Strings{"on", "off", "off"}));
  // With the action taken away the call does nothing, so the list keeps its three entries.
  toggleSwitch->OnFalse = nullptr;
  toggleSwitch->Action(false);
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(EngineFixture, AnimationActionRunsOnlyValidSetEntries) {
  Strings ran;
  auto* animationAction = GameObject::Create("LuckWindow")->AddComponent<Ostrel::AnimationAction>();
  animationAction->actions = {[&] { ran.push_back("0"); }, nullptr, [&] { ran.push_back("2"); }};
  // 1 is the empty entry, 3 the first index past the end, 5 further out and -1 below the start;
  // none of them runs anything. The last 0 shows that the bad indexes leave the component working.
  for (const int i : {2, 0, 1, 5, 3, -1, 0}) animationAction->Action(i);
  EXPECT_EQ(ran, (Strings{"2", "0", "0"}));
}

TEST_F(EngineFixture, CopiedCalendarPagePointsAtItsOwnTexts) {
  GameObject* page = GameObject::Create("NewYear");
  auto* calendar = page->AddComponent<CalendarParts>();
  calendar->oldYear = GameObject::Create("Old", page)->AddComponent<Text>();
  calendar->newYear = GameObject::Create("New", page)->AddComponent<Text>();
  // The references lead to children of the page, so the copy must be led to its own children;
  // otherwise writing a year on the copy would change the original page.
  GameObject* copy = GameObject::Instantiate(*page);
  auto* copied = copy->GetComponent<CalendarParts>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->oldYear.get(), copy->FindChild("Old")->GetComponent<Text>());
  EXPECT_EQ(copied->newYear.get(), copy->FindChild("New")->GetComponent<Text>());
}

TEST_F(EngineFixture, BackShadowKeepsItsPlaceWhenAskedToMove) {
  GameObject* window = GameObject::Create("Window");
  GameObject::Create("Panel", window);
  GameObject* shadow = GameObject::Create("Shadow", window);
  GameObject::Create("Buttons", window);
  // The shadow stands between Panel and Buttons, at index 1 of 0 to 2, so a move to either end
  // would show.
  shadow->AddComponent<BackShadowController>()->SetChildIndex();
  EXPECT_EQ(shadow->GetSiblingIndex(), 1);
}

}  // namespace
