// The consequences window: the outcome typed out, the continue button only after the last character,
// the fade-out that keeps the button until the text is gone, and its log line.
#include <gtest/gtest.h>

#include "platform/anim/AnimatorStates.h"
#include "tests/turn/TurnFixture.h"

namespace {

class ConsequencesTest : public TurnFixture {
 protected:
  ConsequencesTest() {
    DataManager::state() = Serving();
    Build();
    Open();
    Frames(1);
  }
};

TEST_F(ConsequencesTest, TypesTheOutcomeThenBringsTheContinueButton) {
  // At 40 characters a second one is due every 0.025 s, which is five of the 0.005 s frames
  // stepped below.
  conse->SymbolsPerSecond = 40;
  conse->billetEnable = {"billetEnable", 0};
  DataManager::aftermath() = Outcome({});
  const std::string outcome = "You got away.";
  conse->Show();
  EXPECT_TRUE(log->Contains(LogLevel::Debug, " Aftermath exists: True"));
  EXPECT_TRUE(Sent("Consequenses_Showed"));
  EXPECT_EQ(conse->text->text, outcome) << "the widget holds the whole text until typing starts";
  // The text gets shorter when typing starts, because the whole outcome gives way to its first
  // character. The wait ends on that frame, so exactly one character is expected.
  ASSERT_TRUE(WaitFor([&] { return conse->text->text.size() < outcome.size(); }));
  size_t shown = conse->text->text.size();
  ASSERT_EQ(shown, 1u);
  double lastChange = Time::time();
  // Starts at 1 for the character already shown; the other twelve of the thirteen each add one.
  int steps = 1;
  // Twelve more characters need about 0.3 s; the 400 frames allow 2 s, so a button that never
  // comes fails the test instead of hanging it.
  for (int i = 0; i < 400 && !continueButton->gameObject()->activeSelf(); ++i) {
    Engine::Current().Step(0.005);
    if (conse->text->text.size() != shown) {
      // A wait can end only on a frame, so a gap may be off by one 0.005 s frame; the rest of the
      // tolerance is for rounding.
      EXPECT_NEAR(Time::time() - lastChange, 0.025, 0.0051);
      ASSERT_EQ(conse->text->text.size(), shown + 1) << "one character at a time";
      shown = conse->text->text.size();
      lastChange = Time::time();
      ++steps;
    }
    if (shown < outcome.size()) {
      EXPECT_FALSE(continueButton->gameObject()->activeSelf());
    }
  }
  EXPECT_EQ(conse->text->text, outcome);
  EXPECT_EQ(steps, static_cast<int>(outcome.size()));
  EXPECT_TRUE(continueButton->gameObject()->activeSelf());
  EXPECT_TRUE(continueButton->GetComponent<Animator>()->IsInState(AnimatorState::ENABLE));
}

TEST_F(ConsequencesTest, AnOutcomeWithoutTranslationTypesItsKey) {
  StoryAftermath untranslated = Outcome({});
  untranslated.nameCode = "out_missing_key";
  DataManager::aftermath() = untranslated;
  conse->Show();
  ASSERT_TRUE(WaitFor([this] { return continueButton->gameObject()->activeSelf(); }));
  EXPECT_EQ(conse->text->text, "out_missing_key");
}

TEST_F(ConsequencesTest, ContinueKeepsTheButtonUntilTheTextHasFadedThenCloses) {
  DataManager::aftermath() = Outcome({});
  conse->Show();
  ASSERT_TRUE(Continue());
  EXPECT_TRUE(conse->GetComponent<Animator>()->IsInState(AnimatorState::DISABLE));
  Frames(5);
  // No frame runs between this reading and the second press, so a different value afterwards could
  // only come from the closing animation being started again.
  const float closedFor = conse->GetComponent<Animator>()->normalizedTime();
  ASSERT_TRUE(continueButton->Click());
  EXPECT_EQ(conse->GetComponent<Animator>()->normalizedTime(), closedFor) << "a second press does not start over";
  EXPECT_TRUE(continueButton->GetComponent<Animator>()->IsInState(AnimatorState::DISABLE));
  bool offTooEarly = false;
  ASSERT_TRUE(WaitFor([&] {
    // Looked at on each check of the wait, as the end state alone would not show that the button
    // went off while the text was still visible.
    if (conse->text->color.a > 0 && !continueButton->gameObject()->activeSelf()) offTooEarly = true;
    return !continueButton->gameObject()->activeSelf();
  }));
  EXPECT_FALSE(offTooEarly);
  EXPECT_EQ(conse->text->color.a, 0.0f);
  ASSERT_TRUE(WaitFor([this] { return consequencesClosed == 1; }));
  EXPECT_TRUE(conse->gameObject()->activeSelf()) << "closing does not switch the window off";
}

TEST_F(ConsequencesTest, WithoutAnAftermathTheWindowLogsItAndStillOffersToContinue) {
  DataManager::aftermath().reset();
  // Text left from an earlier showing must be cleared even when there is no outcome to type.
  conse->text->text = "stale";
  conse->Show();
  EXPECT_TRUE(log->Contains(LogLevel::Debug, " Aftermath exists: False"));
  ASSERT_TRUE(WaitFor([this] { return continueButton->gameObject()->activeSelf(); }));
  EXPECT_EQ(conse->text->text, "");
}

}  // namespace
