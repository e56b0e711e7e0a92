// The headless player's choice of controls: a control is known by its whole name only, so a name that
// merely contains a known or an avoided word is neither, and the groups keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay/ControlChoice.h"
#include "platform/ui/EventSystem.h"
#include "scenes/ControlNames.h"
#include "scenes/SceneKit.h"
#include "tests/support/EngineFixture.h"

namespace {

// Each case puts a column of real buttons on a canvas, collects them through the event system and
// compares what ControlChoice prefers and what it allows with the expected names. The cases are a
// value-parameterised table, so a new rule is covered by adding a row, without touching the test
// body. The two lists are independent: a control can be allowed without being preferred, as
// "Variant" is in the first case.
struct ChoiceCase {
  // Becomes the test's name suffix through the generator lambda, so it must be unique in the table
  // and made of letters and digits.
  const char* name;
  std::vector<std::string> onScreen;  // top to bottom
  // Holds the expected names from the winning group only: with FORWARD, VARIANTS[1] and
  // RESULTS_CONTINUE on screen, just RESULTS_CONTINUE is expected.
  std::vector<std::string> preferred;
  // Expected in screen order with the avoided controls left out, whatever group each belongs to.
  std::vector<std::string> allowed;
};

class ControlChoiceTest : public EngineFixture, public ::testing::WithParamInterface<ChoiceCase> {
 protected:
  // The event system is reached through static calls, so it is reset between cases.
  void TearDown() override { EventSystem::Reset(); }

  // Turns picks into plain names, keeping their order, so that the vector comparison checks order
  // as well as content.
  static std::vector<std::string> Names(const ControlChoice::Picks& picks) {
    std::vector<std::string> names;
    for (const auto* pick : picks) names.push_back(pick->control->gameObject()->name);
    return names;
  }
};

TEST_P(ControlChoiceTest, KnowsControlsByTheirWholeNames) {
  const ChoiceCase& c = GetParam();
  GameObject* canvas = kit::CanvasRoot("Canvas");
  float y = -100;
  for (const std::string& name : c.onScreen) {
    kit::MakeButton(canvas, name, name, kit::Place::Top(y, 600, 120));
    // The step exceeds the 120 passed for each button, so they do not overlap: four names land at
    // -100, -300, -500 and -700.
    y -= 200;
  }
  Frames(1);
  const auto controls = EventSystem::VisibleControls();
  // Stops here if a button was not collected, since the comparisons below would then mislead.
  ASSERT_EQ(controls.size(), c.onScreen.size());
  EXPECT_EQ(Names(ControlChoice::Preferred(controls)), c.preferred);
  EXPECT_EQ(Names(ControlChoice::Allowed(controls)), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlChoiceTest,
    ::testing::Values(ChoiceCase{"AWordInsideANameIsNotTheControl",
                                 {"Variant", "Variant6", "ForwardLook", ControlName::FORWARD},
                                 {ControlName::FORWARD},
                                 {"Variant", "Variant6", "ForwardLook", ControlName::FORWARD}},
                      ChoiceCase{"AnAvoidedWordInsideANameDoesNotAvoidIt",
                                 {"Adjust", ControlName::SETTINGS, ControlName::CLOSE_SETTINGS},
                                 {ControlName::CLOSE_SETTINGS},
                                 {"Adjust", ControlName::CLOSE_SETTINGS}},
                      ChoiceCase{"GoingOnComesBeforeAnsweringAndForward",
                                 {ControlName::FORWARD, ControlName::VARIANTS[1], ControlName::RESULTS_CONTINUE},
                                 {ControlName::RESULTS_CONTINUE},
                                 {ControlName::FORWARD, ControlName::VARIANTS[1], ControlName::RESULTS_CONTINUE}},
                      ChoiceCase{"EveryAnswerOfOneGroupIsAPick",
                                 {ControlName::VARIANTS[0], ControlName::VARIANTS[4], ControlName::LUCK_DECLINE},
                                 {ControlName::VARIANTS[0], ControlName::VARIANTS[4], ControlName::LUCK_DECLINE},
                                 {ControlName::VARIANTS[0], ControlName::VARIANTS[4], ControlName::LUCK_DECLINE}},
                      ChoiceCase{"TheSavedGamesDialogIsAnswered",
                                 {ControlName::DIALOG_BUTTON_A, ControlName::DIALOG_BUTTON_B, ControlName::VERSION},
                                 {ControlName::DIALOG_BUTTON_A, ControlName::DIALOG_BUTTON_B},
                                 {ControlName::DIALOG_BUTTON_A, ControlName::DIALOG_BUTTON_B, ControlName::VERSION}},
                      ChoiceCase{"TheGameServicePagesAndTheLanguageAreNeverPressed",
                                 {ControlName::LEADERBOARD_OPEN, ControlName::ACHIEVEMENTS_OPEN,
                                  ControlName::LANGUAGE_PREV, ControlName::TAB_INFO},
                                 {},
                                 {ControlName::TAB_INFO}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
