// The variant window: which variants become buttons, locked entries or nothing, how the event text
// is typed out (fast and slow frames), how the entries come in, and what a choice does.
#include <gtest/gtest.h>

#include "platform/anim/AnimatorStates.h"
#include "presentation/TextSpeed.h"
#include "presentation/TypingSkip.h"
#include "tests/turn/TurnFixture.h"
#include "turn/DialogInvoke.h"
#include "turn/TypeText.h"

namespace {

// The variable value comes last with a default because, in this file, only the other_legal
// conditions use it, to name an item id.
EventCondition If(std::string name, std::string op, std::string value, OptionalText variableValue = std::nullopt) {
  return EventCondition{std::move(name), std::move(variableValue), std::move(op), std::move(value)};
}

Item Thing(std::int32_t id, std::string category) {
  Item item;
  item.id = id;
  item.category = std::move(category);
  return item;
}

class DialogWindowTest : public TurnFixture {
 protected:
  DialogWindowTest() {
    DataManager::state() = Serving();
    Build();
    Open();
    Frames(1);
  }
};

TEST_F(DialogWindowTest, CheckVariantTable) {
  // The rows below are judged against rank 300, two items of id 15 in alcohol and one of id 3 in
  // food. No weapon is held, which makes it the absent category.
  DataManager::state().rank = 300;
  DataManager::state().inventory = std::vector<Item>{Thing(15, "alcohol"), Thing(15, "alcohol"), Thing(3, "food")};
  struct Case {
    const char* name;
    List<EventCondition> conditions;
    bool available;
  };
  using Conditions = std::vector<EventCondition>;
  // One condition that holds is enough, and a missing or empty list passes. An absent category is
  // not simply compared as 0: "<" passes for 1 but not for 2, and "> -1" fails. An other_legal
  // condition with a known operator settles the result at once: two items of id 15 are not more
  // than 2, so the variant is refused although the rank condition after it holds. With an unknown
  // operator the next condition is tried. PerkCat takes a category name as its value and passes
  // only with "==".
  const std::vector<Case> cases = {
      {"no list", std::nullopt, true},
      {"empty list", Conditions{}, true},
      {"rank > 300 at 300", Conditions{If("rank", ">", "300")}, false},
      {"rank > 299 at 300", Conditions{If("rank", ">", "299")}, true},
      {"rank < 301", Conditions{If("rank", "<", "301")}, true},
      {"rank == 300", Conditions{If("rank", "==", "300")}, true},
      {"rank != 300", Conditions{If("rank", "!=", "300")}, false},
      {"unknown operator", Conditions{If("rank", ">=", "0")}, false},
      {"held category counted", Conditions{If("alcohol", "==", "2")}, true},
      {"absent < 1", Conditions{If("weapon", "<", "1")}, true},
      {"absent < 2", Conditions{If("weapon", "<", "2")}, false},
      {"absent == 0", Conditions{If("weapon", "==", "0")}, true},
      {"absent == 1", Conditions{If("weapon", "==", "1")}, false},
      {"absent != 3", Conditions{If("weapon", "!=", "3")}, true},
      {"absent != 0", Conditions{If("weapon", "!=", "0")}, false},
      {"absent > -1", Conditions{If("weapon", ">", "-1")}, false},
      {"any one condition holds", Conditions{If("rank", "<", "100"), If("food", "==", "1")}, true},
      {"none holds", Conditions{If("rank", "<", "100"), If("food", "==", "2")}, false},
      {"other_legal counted by id", Conditions{If("other_legal", "==", "2", "15")}, true},
      {"other_legal failing decides alone", Conditions{If("other_legal", ">", "2", "15"), If("rank", "==", "300")},
       false},
      {"other_legal holding decides alone", Conditions{If("other_legal", "<", "1", "99"), If("rank", "==", "0")}, true},
      {"other_legal unknown operator goes on", Conditions{If("other_legal", "<=", "1", "15"), If("rank", "==", "300")},
       true},
      {"other_legal without an item id", Conditions{If("other_legal", "==", "0", "knife")}, true},
      {"PerkCat names a held category", Conditions{If("PerkCat", "==", "alcohol")}, true},
      {"PerkCat names another category", Conditions{If("PerkCat", "==", "weapon")}, false},
      {"PerkCat with another operator", Conditions{If("PerkCat", "!=", "alcohol")}, false},
      {"a text on another figure", Conditions{If("nickName", "==", "alcohol")}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DialogWindowController::CheckVariant(c.conditions), c.available) << c.name;
  }
}

TEST_F(DialogWindowTest, OnlyConditionsOnItemCategoriesMakeALockedEntry) {
  using Conditions = std::vector<EventCondition>;
  // The category stands second in each list, so a check that stopped at the first condition would
  // fail here.
  for (const char* category :
       {"sweets", "alcohol", "weapon", "drug", "smoke", "food", "other_legal", "other_illegal"}) {
    EXPECT_TRUE(DialogWindowController::CheckForBlocked(Conditions{If("rank", ">", "1"), If(category, "==", "3")}))
        << category;
  }
  EXPECT_FALSE(DialogWindowController::CheckForBlocked(Conditions{If("rank", ">", "1"), If("debt", "==", "1")}));
  EXPECT_FALSE(DialogWindowController::CheckForBlocked(std::nullopt));
}

// The four variants cover the possible outcomes: talk and fight have no conditions and become
// buttons, knife fails on an item category and becomes a locked entry, and boss fails on rank and
// is left out.
TEST_F(DialogWindowTest, ShowSortsVariantsAndBringsTheEntriesInAfterTheText) {
  StoryVariant talk = Variant(1, "v_talk");
  StoryVariant knife = Variant(2, "v_locked");
  knife.conditions = std::vector<EventCondition>{If("weapon", ">", "0")};
  StoryVariant boss = Variant(3, "v_bribe");
  // Serving gives rank 250, so this fails, and rank is not an item category that would earn a
  // locked entry.
  boss.conditions = std::vector<EventCondition>{If("rank", ">", "600")};
  StoryVariant fight = Variant(4, "v_fight");
  fight.depStat = "strength";
  DataManager::currentEvent() = EventWith({talk, knife, boss, fight});
  // Registered before Show, which looks up the icon by the variant's depStat.
  services.resources().AddTexture("Icons/strength", Texture{"strength", 8, 8});

  dialog->Show();
  EXPECT_EQ(dialog->numOfBtns, 2);
  EXPECT_EQ(dialog->numOfBlocked, 1);
  // Holds the offered variants only, so an index here matches the button of the same index: the
  // second button stands for id 4, not for the locked id 2.
  ASSERT_EQ(dialog->variants.size(), 2u);
  EXPECT_EQ(dialog->variants[0].id, 1);
  EXPECT_EQ(dialog->variants[1].id, 4);
  EXPECT_EQ(locked[0]->GetComponentInChildren<LocalizationText>(true)->key, "v_locked");
  EXPECT_FALSE(dialog->buttons[0]->icon->gameObject()->activeSelf()) << "\"none\" has no icon";
  EXPECT_TRUE(dialog->buttons[1]->icon->gameObject()->activeSelf());
  ASSERT_TRUE(dialog->buttons[1]->icon->sprite);
  EXPECT_EQ(dialog->buttons[1]->icon->sprite->texture->name, "strength");
  EXPECT_TRUE(Sent("Variants_Showed"));

  // Nothing comes in while the text is typed.
  EXPECT_TRUE(WaitFor([this] { return !dialog->text->text.empty() && dialog->text->text.size() < 10; }));
  EXPECT_FALSE(answers[0]->gameObject()->activeSelf());
  ASSERT_TRUE(WaitFor([this] { return answers[0]->gameObject()->activeSelf(); }));
  EXPECT_EQ(dialog->text->text, "The guard looks at you.");
  EXPECT_FALSE(answers[1]->gameObject()->activeSelf()) << "one entry per BtnEnable";
  EXPECT_TRUE(dialog->buttons[0]->animator->IsInState(AnimatorState::ENABLE));
  // The entries follow one another by one button animation; the extra 0.05 s leaves room for three
  // frames of 1/60 s.
  ASSERT_TRUE(WaitFor([this] { return answers[1]->gameObject()->activeSelf(); }, BUTTON_ANIMATION + 0.05));
  EXPECT_FALSE(locked[0]->activeSelf());
  ASSERT_TRUE(WaitFor([this] { return locked[0]->activeSelf(); }, BUTTON_ANIMATION + 0.05));
  // Half a second more, enough to show that the unused slots stay off once the two buttons and the
  // locked entry are in.
  Frames(30);
  EXPECT_FALSE(answers[2]->gameObject()->activeSelf());
  EXPECT_FALSE(locked[1]->activeSelf());
}

TEST_F(DialogWindowTest, MoreVariantsThanSlotsShowsTheSlotsAndLogs) {
  std::vector<StoryVariant> many;
  // Seven variants meet five slots: ids 1 to 5 are kept in order, and the log counts the other
  // two.
  for (int i = 1; i <= 7; ++i) many.push_back(Variant(i, "v_talk"));
  DataManager::currentEvent() = EventWith(many);
  dialog->Show();
  EXPECT_EQ(dialog->numOfBtns, 5);
  EXPECT_EQ(dialog->variants.back().id, 5);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "2 not shown"));
}

TEST_F(DialogWindowTest, ChoosingStoresTheVariantAndTheClosingHidesEverything) {
  DataManager::currentEvent() = EventWith({Variant(1, "v_talk"), Variant(2, "v_fight")});
  dialog->Show();
  ASSERT_TRUE(WaitFor([this] { return answers[1]->gameObject()->activeSelf(); }));
  int closed = 0;
  // The subscription is declared after the counter it writes to, so it ends first.
  Subscription listener(dialog->WindowClosed, [&] { ++closed; });
  dialog->ChooseVariant(7);  // no such button: nothing happens
  EXPECT_EQ(DataManager::selected().id, 0);

  ASSERT_TRUE(answers[1]->Click());
  EXPECT_EQ(DataManager::selected().id, 2);
  Frames(3);
  // The result of this press is not checked, only that it leaves the stored choice alone while the
  // window is closing.
  answers[0]->Click();
  EXPECT_EQ(DataManager::selected().id, 2) << "one choice per showing";
  EXPECT_TRUE(dialog->buttons[0]->animator->IsInState(AnimatorState::DISABLE)) << "entries go out with the window";
  // One longer frame among the short ones shows that the fade follows elapsed time and not the
  // number of frames. The alpha expected below is about 0.417.
  Engine::Current().Step(0.05);
  const Color fading = dialog->text->color;
  // A first step in the frame of the press, then three frames of 1/60 s and one of 0.05 s, of 0.2 s.
  EXPECT_NEAR(fading.a, 1 - (4.0 / 60 + 0.05) / 0.2, 0.01) << "the fade-out takes textFadingSpeed seconds";
  EXPECT_EQ(fading.r, 0.0f);
  // The window reports its closing once, and by then the window, its entries and the text's alpha
  // must all be gone.
  ASSERT_TRUE(WaitFor([&] { return closed == 1; }));
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_FALSE(answers[0]->gameObject()->activeSelf());
  EXPECT_FALSE(answers[1]->gameObject()->activeSelf());
  EXPECT_EQ(dialog->text->color.a, 0.0f);
}

TEST_F(DialogWindowTest, DialogInvokeSwitchesItsTargetOnlyForOne) {
  GameObject* target = GameObject::Create("Target", root);
  Animator* animator = ButtonAnimator(target);
  auto* invoke = GameObject::Create("Invoke", root)->AddComponent<DialogInvoke>();
  invoke->target = target;
  // The 2 comes while the target is on, so it shows that a value other than 1 switches the target
  // off, rather than being ignored or read as true. The list ends on 1 so that the animator can be
  // checked in its enabled state.
  for (const auto& [value, on] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {1, true}}) {
    invoke->SetTargetActive(value);
    EXPECT_EQ(target->activeSelf(), on) << value;
  }
  EXPECT_TRUE(animator->IsInState(AnimatorState::ENABLE));
}

// ---- the typing routine ----

class TypingHost : public Component {};

// Runs the typing routine on a bare text widget, without the window and its animations, so that
// the measured times are those of the routine alone.
class TypeTextTest : public EngineFixture {
 protected:
  ::Text* widget = nullptr;
  // The coroutine needs a component to run on; this one has no behaviour that could touch the
  // text.
  TypingHost* host = nullptr;
  TypeTextTest() {
    GameObject* object = GameObject::Create("Typing");
    widget = object->AddComponent<::Text>();
    host = object->AddComponent<TypingHost>();
  }
  struct Step {
    double time;
    size_t length;
  };
  // Runs frames of `frame` seconds, noting the time and length whenever the text grows.
  std::vector<Step> Type(const std::string& content, float symbolsPerSecond, double frame) {
    engine.Step(frame);  // the frame the typing is measured against
    host->StartCoroutine(TypeText(widget, content, symbolsPerSecond, Color(0.2f, 0.3f, 0.4f, 1)));
    // StartCoroutine runs the routine up to its first wait, so the first entry already holds the
    // characters that appear before any frame passes.
    std::vector<Step> steps{{Time::time(), widget->text.size()}};
    // The frame limit ends the loop if typing stalls; the caller then finds the text incomplete.
    for (int i = 0; i < 2000 && widget->text.size() < content.size(); ++i) {
      engine.Step(frame);
      if (widget->text.size() != steps.back().length) steps.push_back({Time::time(), widget->text.size()});
    }
    return steps;
  }
};

TEST_F(TypeTextTest, FastAndSlowFramesTable) {
  struct Case {
    const char* name;
    float symbolsPerSecond;
    double frame;
    size_t perStep;  // characters added at a time
    double wait;     // the wait between two additions, before rounding up to whole frames
  };
  // At 50 a second the period is 0.02 s. A 1/60 s frame is shorter, so characters come singly,
  // each on the second frame. A 0.05 s frame is longer than the period, so two characters come per
  // three periods: the 0.06 s wait also ends on the second frame, after 0.1 s. The rows marked
  // exact use fractions with a power of two below, which floating point holds without rounding, so
  // they test the borders themselves.
  const std::vector<Case> cases = {
      {"50 a second at 60 frames", 50, 1.0 / 60.0, 1, 0.02},
      {"50 a second at 0.05 s frames", 50, 0.05, 2, 0.06},
      {"40 a second, frames shorter than 0.025", 40, 0.005, 1, 0.025},
      {"exact: 32 a second at 1/256 s frames", 32, 1.0 / 256.0, 1, 1.0 / 32.0},
      {"exact: a frame of three periods", 32, 3.0 / 32.0, 2, 3.0 / 32.0},
      {"a frame of exactly one period counts as slow", 32, 1.0 / 32.0, 1, 1.0 / 32.0},
  };
  const std::string content = "abcdefghijklmnopqrstuvwxyz";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leftover text must not stay in front of the new one; it would also spoil the first length
    // checked below.
    widget->text = "old";
    const std::vector<Step> steps = Type(content, c.symbolsPerSecond, c.frame);
    ASSERT_EQ(widget->text, content);
    EXPECT_EQ(widget->color.r, 0.2f);
    EXPECT_EQ(steps.front().length, c.perStep) << "the first characters come at once";
    for (size_t i = 1; i < steps.size(); ++i) {
      const size_t added = steps[i].length - steps[i - 1].length;
      // The last addition is left out of the check, since fewer characters than a full step may
      // remain.
      if (steps[i].length < content.size()) {
        EXPECT_EQ(added, c.perStep) << "at step " << i;
      }
      const double gap = steps[i].time - steps[i - 1].time;
      // For the first row a gap must lie between 0.02 s and about 0.037 s; two frames of 1/60 s
      // make 0.033 s. The small margin absorbs rounding of the clock.
      EXPECT_GE(gap, c.wait - 1e-4) << "at step " << i;
      // The wait ends at the first frame that reaches it.
      EXPECT_LT(gap, c.wait + c.frame + 1e-4) << "at step " << i;
    }
  }
}

TEST_F(TypeTextTest, ASkipAskedForWhileTypingShowsTheRestAtOnceAndOnlyThen) {
  TypingSkip::Request();  // an old request does not cut the next text short
  const std::string content = "The screws count heads twice a night.";
  engine.Step(1.0 / 60.0);
  host->StartCoroutine(TypeText(widget, content, 20, Color::black()));
  // Ten frames are about 0.17 s, so at 20 a second only about four of the 37 characters are out.
  // The early request would have shown them all if it still counted.
  for (int i = 0; i < 10; ++i) engine.Step(1.0 / 60.0);
  ASSERT_LT(widget->text.size(), content.size() / 2);
  TypingSkip::Request();
  // One period at this speed, which would bring about one more character by itself; the whole text
  // can only come from the skip.
  engine.Step(1.0 / 20.0);
  EXPECT_EQ(widget->text, content);
}

TEST_F(TypeTextTest, TypesWholeUtf8CharactersAndFinishesAtOnceWithoutASpeed) {
  const std::string content = "Привет, зэк";
  std::vector<std::string> shown;
  engine.Step(0.01);
  host->StartCoroutine(TypeText(widget, content, 100, Color::black()));
  // One character comes per 0.01 s frame. The loop notes each partial text but not the finished
  // one, so eleven characters leave ten entries.
  while (widget->text != content && shown.size() < 100) {
    shown.push_back(widget->text);
    engine.Step(0.01);
  }
  ASSERT_EQ(widget->text, content);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "П");
  EXPECT_EQ(shown[1], "Пр");
  EXPECT_EQ(shown.size(), 10u) << "eleven characters, not twenty bytes";

  widget->text.clear();
  // A speed of 0 shows the text inside StartCoroutine, before a frame runs, so there is no
  // division by the speed to wait on.
  host->StartCoroutine(TypeText(widget, "all at once", 0, Color::black()));
  EXPECT_EQ(widget->text, "all at once");
  // The byte D0 announces a character of two bytes, but the string ends after it; a length of 2
  // would reach past the end.
  EXPECT_EQ(Utf8CharLength("\xD0", 0), 1u) << "a cut-off character counts as one byte";
}

TEST_F(TypeTextTest, ThePlayersTextSpeedStandsForTheWindowsOwn) {
  ScopedServices services;
  const std::string content = "abcdefghijklmnopqrstuvwxyz";
  // A stored 0 wins over the 50 a second passed in, and the text is whole before any frame has
  // run.
  services.prefs().SetInt(TextSpeed::PREF_KEY, 0);
  host->StartCoroutine(TypeText(widget, content, 50, Color::black()));
  EXPECT_EQ(widget->text, content) << "instant";

  // 100 a second at 100 frames a second: one character a frame, where the window alone types one in two.
  services.prefs().SetInt(TextSpeed::PREF_KEY, 100);
  // The stored 100 is used although Type passes 50. The first character is noted at the start and
  // each of the other 25 adds an entry, 26 in all.
  const std::vector<Step> steps = Type(content, 50, 0.01);
  EXPECT_EQ(steps.size(), content.size());
}

TEST_F(DialogWindowTest, TheWindowTypesAgainstTheFrameTimeWhenTypingStarts) {
  dialog->billetEnable = {"billetEnable", 0};
  dialog->SymbolsPerSecond = 50;
  DataManager::currentEvent() = EventWith({Variant(1, "v_talk")});
  dialog->Show();
  // The frames before Show lasted 1/60 s and these last 0.05 s. Typing measured against the
  // earlier ones would add single characters; measured when it starts, it adds pairs.
  for (int i = 0; i < 3; ++i) Engine::Current().Step(0.05);
  // Three slow frames in: two characters every three periods (0.06 s, so every second frame).
  const size_t early = dialog->text->text.size();
  // An even length shows that the characters came in pairs. The range leaves open on which of the
  // three frames typing began: one pair or two may be out by now.
  EXPECT_EQ(early % 2, 0u);
  EXPECT_GE(early, 2u);
  EXPECT_LE(early, 4u);
}

}  // namespace
