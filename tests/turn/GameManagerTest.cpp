// Whole turns through the turn controller, pressing the scene's own buttons against a scripted
// server: which window opens after which, what is sent, and where the story goes after the results.
#include <gtest/gtest.h>

#include "platform/anim/AnimatorStates.h"
#include "tests/turn/TurnFixture.h"

namespace {

constexpr const char* kMove = "http://story.test/players/move";

// The helpers use ASSERT macros, which leave only the helper itself on failure. Callers wrap them
// in ASSERT_NO_FATAL_FAILURE so that the test stops too.
class GameManagerTest : public TurnFixture {
 protected:
  // A scene whose status panel waits for the forward button.
  void OpenServing(State state = Serving()) {
    // The state has to be in place before the scene is built and opened, because the scene start
    // decides from it whether to wait, ask for an event or reopen one.
    DataManager::state() = std::move(state);
    Build();
    Open();
    ASSERT_TRUE(PanelBack());
  }

  // Forward, then the event's variants on screen.
  void StartTurn(const Event& event) {
    // The answer is scripted before the button is pressed, since the press sends the request.
    ServeMove(DataManager::state(), event);
    ASSERT_TRUE(PressForward());
    ASSERT_TRUE(WaitForAnswers());
  }

  // The consequences typed out and continued, up to the decision after them.
  void ContinueConsequences() {
    // Remembered before the button is pressed and compared with "greater than", so a close from an
    // earlier turn of the same test cannot end the wait.
    const int closed = consequencesClosed;
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(WaitFor([this, closed] { return consequencesClosed > closed; }));
  }
};

// Follows one turn through all its windows. The answer to the chosen variant brings a complete new
// state, which is held back while the outcome is told, becomes current when the results open, and
// reaches the counters and the cache when they close.
TEST_F(GameManagerTest, PlainTurnGoesForwardVariantsConsequencesResultsAndBackToThePanel) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  EXPECT_EQ(SentTo(kMove), 0) << "a character in the middle of a sentence waits for the forward button";
  EXPECT_TRUE(Sent("InfoPanel_Showed"));

  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({Variant(5, "v_talk"), Variant(6, "v_fight")})));
  EXPECT_FALSE(forward->interactable) << "no second story request while one turn runs";
  EXPECT_EQ(dialog->text->text, "The guard looks at you.");
  EXPECT_EQ(dialog->numOfBtns, 2);
  EXPECT_EQ(answers[1]->GetComponent<DialogButton>()->label->text, "Fight");
  EXPECT_EQ(background->current.value_or(""), "yard");
  EXPECT_TRUE(Sent("Variants_Showed"));

  State after = DataManager::state();
  after.money = 130;
  after.karma = 12;
  // An empty list means that no event is chained, so the turn ends with the results and the panel
  // instead of another request.
  after.nextEvents = std::vector<std::int64_t>{};
  // Scripted for id 6, because Choose(1) below takes the second variant by its position, not by
  // its id.
  ServeSelect(6, Answer(after, Outcome({StoryChange{"money", {}, "+=", "30"}})));
  ASSERT_TRUE(Choose(1));
  EXPECT_EQ(DataManager::selected().id, 6);
  ASSERT_TRUE(WaitFor([this] { return conse->gameObject()->activeSelf(); }));
  EXPECT_EQ(SentTo("http://story.test/players/select_variant/6"), 1);
  EXPECT_TRUE(Sent("Variants_Closed"));
  EXPECT_EQ(DataManager::state().money, 100) << "the panel keeps the old figures while the outcome is told";

  ASSERT_TRUE(WaitFor([this] { return continueButton->gameObject()->activeSelf(); }));
  EXPECT_EQ(conse->text->text, "You got away.");
  ASSERT_NO_FATAL_FAILURE(ContinueConsequences());
  EXPECT_TRUE(ResultsOpen());
  EXPECT_EQ(DataManager::state().money, 130) << "the new state is current when the results open";
  // The letter piece exists now because the story line ended here; after a chained answer it is
  // still missing at this point.
  ASSERT_TRUE(LetterController::lastEvents());
  EXPECT_EQ((*LetterController::lastEvents())[0].descriptionCode, "out_description");

  std::vector<std::int32_t> moneyShown;
  // Subscribed only after the results have opened, so the list holds just what closing them sends:
  // a single update to 130.
  Subscription counter(DataManager::MoneyChanged(), [&](std::int32_t money) { moneyShown.push_back(money); });
  results->Hide();
  EXPECT_EQ(moneyShown, std::vector<std::int32_t>{130});
  EXPECT_EQ(DataManager::Cache().State().karma, 12);
  ASSERT_TRUE(PanelBack());
  // Still the one request from the forward button: in an open location without a chain, closing
  // the results does not ask for the next event.
  EXPECT_EQ(SentTo(kMove), 1);
  for (const char* name : {"Consequenses_Showed", "Consequenses_Closed", "Results_Showed", "Results_Closed"}) {
    EXPECT_TRUE(Sent(name)) << name;
  }
  for (const AnalyticsEvent& event : analytics) EXPECT_FALSE(event.sendToAmplitude) << event.name;
}

// Two fields decide. Without a karma price no window opens and the choice is sent at once, even if
// a stat is named. With a price, a named stat opens the window with stats, while "none", "null"
// and a missing value all open the plain one.
TEST_F(GameManagerTest, KarmaPriceOpensTheLuckWindowThatFitsTheVariant) {
  struct Case {
    std::int32_t karmaCost;
    OptionalText depStat;
    const char* opens;  // "plain", "stats" or "none"
  };
  const std::vector<Case> cases = {
      {5, "none", "plain"},     {5, "null", "plain"},    {5, std::nullopt, "plain"},
      {5, "strength", "stats"}, {0, "strength", "none"},
  };
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depStat.value_or("missing") + " at " + std::to_string(c.karmaCost));
    // The choice is written straight into the shared state, and closing the dialog then triggers
    // the decision, so no full turn is needed per row.
    DataManager::selected() = Variant(8, "v_bribe");
    DataManager::selected().karmaCost = c.karmaCost;
    DataManager::selected().depStat = c.depStat;
    const int selectsBefore = SentTo("http://story.test/players/select_variant/8");
    dialog->Hide();
    EXPECT_EQ(luck->gameObject()->activeSelf(), std::string(c.opens) == "plain");
    EXPECT_EQ(luckWithStats->gameObject()->activeSelf(), std::string(c.opens) == "stats");
    // Compares a bool with a difference of counts: exactly one new request for "none", and zero
    // for the other two.
    EXPECT_EQ(SentTo("http://story.test/players/select_variant/8") - selectsBefore, std::string(c.opens) == "none");
    // Closed by hand so that a window left open by this row cannot satisfy the check of the next
    // one.
    luck->gameObject()->SetActive(false);
    luckWithStats->gameObject()->SetActive(false);
  }
}

TEST_F(GameManagerTest, PayingKarmaSendsUseKarmaLowersKarmaAtOnceAndGoesOnWhenTheAnswerArrives) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  StoryVariant bribe = Variant(8, "v_bribe");
  bribe.karmaCost = 5;
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({bribe})));
  // The last argument scripts the answer for the address with useKarma=true, the one that paying
  // requests.
  ServeSelect(8, Answer(DataManager::state(), Outcome({StoryChange{"karma", {}, "-=", "5"}})), true);
  ASSERT_TRUE(Choose(0));
  // Being visible is not enough: a click is refused until the button is interactable, so the wait
  // covers both.
  ASSERT_TRUE(WaitFor([this] { return luck->incr->interactable && luck->gameObject()->activeSelf(); }));
  EXPECT_EQ(luck->cost->text, "5");
  EXPECT_FALSE(luck->deadDanger->activeSelf());

  ASSERT_TRUE(luck->incr->Click());
  // 10 - 5 = 5 on screen, while the body checked below still carries 10. Between the click and the
  // answer the shown karma and the cached state differ on purpose.
  EXPECT_EQ(DataManager::Karma(), 5) << "karma is lowered before the server answers";
  const HttpRequest& sent = http().Sent().back();
  EXPECT_EQ(sent.url, "http://story.test/players/select_variant/8?useKarma=true");
  EXPECT_EQ(ReadJson<State>(sent.body)->karma, 10) << "the body is the cache from before the price";
  // The first click locks the window, so a quick second press cannot send a second choice for the
  // same variant.
  EXPECT_FALSE(luck->leave->Click()) << "one choice per opening";
  ASSERT_EQ(analytics.back().name, "increaseChance_Used");
  EXPECT_EQ(analytics.back().parameters, (std::map<std::string, std::string>{{"Drama", "normal"}}));
  EXPECT_FALSE(analytics.back().sendToAmplitude);

  ASSERT_TRUE(WaitFor([this] { return conse->gameObject()->activeSelf(); }));
  EXPECT_FALSE(luck->gameObject()->activeSelf());
  EXPECT_TRUE(luck->incr->interactable) << "ready for the next opening";
  EXPECT_EQ(SentTo("http://story.test/players/select_variant/8?useKarma=true"), 1);
}

// The price of 5 is one above the karma of 4, so paying opens the purchase panel, sends nothing
// and leaves the window usable. Declining afterwards goes out without the karma flag.
TEST_F(GameManagerTest, DecliningSendsWithoutKarmaAndTooLittleKarmaOpensThePurchasePanel) {
  State poor = Serving();
  poor.karma = 4;
  ASSERT_NO_FATAL_FAILURE(OpenServing(poor));
  StoryVariant bribe = Variant(8, "v_bribe");
  bribe.karmaCost = 5;
  Event event = EventWith({bribe});
  // A critical event shows the danger sign in the luck window and is reported as "deadly"; the
  // ordinary event of the previous test hides the sign and is reported as "normal".
  event.eventDrama = "critical";
  ASSERT_NO_FATAL_FAILURE(StartTurn(event));
  ServeSelect(8, Answer(DataManager::state(), Outcome({StoryChange{"karma", {}, "-=", "1"}})));
  ASSERT_TRUE(Choose(0));
  ASSERT_TRUE(WaitFor([this] { return luck->incr->interactable && luck->gameObject()->activeSelf(); }));
  EXPECT_TRUE(luck->deadDanger->activeSelf());

  ASSERT_TRUE(luck->incr->Click());
  EXPECT_TRUE(purchasePanel->activeSelf());
  EXPECT_EQ(SentTo("http://story.test/players/select_variant/8?useKarma=true"), 0);
  EXPECT_EQ(DataManager::Karma(), 4);
  // The frames give a wrongly started close or request time to show itself before the window is
  // checked again.
  Frames(30);
  EXPECT_TRUE(luck->gameObject()->activeSelf()) << "the window waits for another choice";

  ASSERT_TRUE(luck->leave->Click());
  EXPECT_EQ(http().Sent().back().url, "http://story.test/players/select_variant/8");
  EXPECT_EQ(analytics.back().name, "increaseChance_Refused");
  EXPECT_EQ(analytics.back().parameters.at("Drama"), "deadly");
  ASSERT_TRUE(WaitFor([this] { return conse->gameObject()->activeSelf(); }));
  EXPECT_EQ(DataManager::Karma(), 4);
}

TEST_F(GameManagerTest, MoneyPriceAboveTheMoneyOpensThePurchasePanelAndChoosesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  StoryVariant expensive = Variant(9, "v_bribe");
  // One more than the 100 the character has, the smallest price that must be refused.
  expensive.variantCost = 101;
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({expensive, Variant(5, "v_talk")})));
  ASSERT_TRUE(Choose(0));
  Frames(60);
  EXPECT_TRUE(purchasePanel->activeSelf());
  // Id 0 means that nothing is selected: the money check comes before the choice is stored, so a
  // refused variant leaves no trace for later steps.
  EXPECT_EQ(DataManager::selected().id, 0);
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(SentTo("http://story.test/players/select_variant/9"), 0);
  EXPECT_TRUE(answers[1]->interactable) << "the other variant can still be chosen";
}

// Results are skipped when the answer chains an event and brings neither changes nor finished
// quests. The next request then goes out as the consequences close, without the forward button.
TEST_F(GameManagerTest, QuietAnswerWithAChainedEventSkipsTheResultsAndAsksForItAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({Variant(5, "v_talk")})));
  State chained = DataManager::state();
  chained.nextEvents = std::vector<std::int64_t>{33};
  ServeSelect(5, Answer(chained, Outcome({})));
  int eventsEnded = 0;
  Subscription ended(DataManager::EventEnded(), [&](std::int32_t) { ++eventsEnded; });
  ASSERT_TRUE(Choose(0));
  // Scripted after the first move was answered and before the consequences close, because closing
  // them already sends the second one.
  ServeMove(chained, EventWith({Variant(7, "v_fight")}, 33));
  ASSERT_NO_FATAL_FAILURE(ContinueConsequences());

  EXPECT_EQ(results->shows, 0);
  EXPECT_EQ(eventsEnded, 0) << "no results, no ShowChanges";
  // One request from the forward button and one from the chain.
  EXPECT_EQ(SentTo(kMove), 2);
  EXPECT_FALSE(LetterController::lastEvents()) << "the story line goes on: no letter piece yet";
  ASSERT_TRUE(WaitForAnswers());
  EXPECT_EQ(dialog->variants.front().id, 7);
}

TEST_F(GameManagerTest, AChainedAnswerWithChangesOrQuestsStillShowsTheResults) {
  struct Case {
    const char* name;
    bool changes;
    bool quest;
  };
  // Each row keeps the chained event and adds one reason for the results, which shows that either
  // reason is enough by itself.
  for (const Case c : {Case{"changes", true, false}, Case{"quest", false, true}}) {
    SCOPED_TRACE(c.name);
    DataManager::state() = Serving();
    DataManager::newState() = Serving();
    DataManager::newState().nextEvents = std::vector<std::int64_t>{33};
    DataManager::aftermath() =
        Outcome(c.changes ? std::vector<StoryChange>{{"money", {}, "+=", "1"}} : std::vector<StoryChange>{});
    DataManager::completedQuests() = c.quest ? std::vector<Quest>(1) : std::vector<Quest>{};
    // The scene is built in the first row and then reused, after the state has been set. That is
    // why the count of shows is compared with its value before the close.
    if (!root) {
      Build();
      Open();
    }
    const int before = results->shows;
    conse->Hide();
    EXPECT_EQ(results->shows, before + 1);
  }
}

// A changed amount of money and the lack of a chain would normally bring the results. In an
// endless sentence with the month counter at 0 they are left out all the same, and the turn goes
// straight back to the panel.
TEST_F(GameManagerTest, EndlessFirstMonthsWithoutChainSkipTheResults) {
  State endless = Serving();
  endless.crime->category = "infinite";
  endless.termCounter = 0;
  endless.nextEvents = std::vector<std::int64_t>{};
  ASSERT_NO_FATAL_FAILURE(OpenServing(endless));
  DataManager::newState() = endless;
  DataManager::aftermath() = Outcome({StoryChange{"money", {}, "+=", "1"}});
  conse->Hide();
  EXPECT_EQ(results->shows, 0);
  EXPECT_TRUE(PanelBack());
}

TEST_F(GameManagerTest, ClosedLocationAsksForTheNextEventRightAfterTheResults) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({Variant(5, "v_talk")})));
  State isolated = DataManager::state();
  // The type "closed" is what matters here: in such a place the player does not press forward
  // between events.
  isolated.location = Location{4, "isolator", "closed"};
  isolated.nextEvents = std::vector<std::int64_t>{};
  ServeSelect(5, Answer(isolated, Outcome({StoryChange{"location", {}, "=", "4"}})));
  ASSERT_TRUE(Choose(0));
  ASSERT_NO_FATAL_FAILURE(ContinueConsequences());
  ASSERT_TRUE(ResultsOpen());
  // Has to be scripted while the results are still open, because hiding them sends the request.
  ServeMove(isolated, EventWith({Variant(7, "v_fight")}, 40));
  results->Hide();
  EXPECT_EQ(SentTo(kMove), 2);
  ASSERT_TRUE(WaitForAnswers());
  // The next turn is already running, so the button stays locked although the player never pressed
  // it this time.
  EXPECT_FALSE(forward->interactable);
  EXPECT_EQ(background->current.value_or(""), "isolator");
}

TEST_F(GameManagerTest, OneTimeExplanationsShowInOrderOncePerInstallation) {
  State state = Serving();
  // All three reasons are due at once: a rank just below 200, a debt above zero and relations at
  // zero. Closing one explanation opens the next, and the panel returns after the last.
  state.rank = 199;
  state.debt = 1;
  state.cmRelations = 0;
  ASSERT_NO_FATAL_FAILURE(OpenServing(state));

  results->Hide();
  for (const char* text : {"About rank", "About debt", "About relations"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(description->activeSelf());
    EXPECT_EQ(descriptionText->text, text);
    ASSERT_TRUE(closeDescription->Click());
  }
  EXPECT_FALSE(description->activeSelf());
  EXPECT_EQ(services.prefs().GetInt("ShowedRankInfo"), 1);
  EXPECT_EQ(services.prefs().GetInt("ShowedDebtInfo"), 1);
  EXPECT_EQ(services.prefs().GetInt("ShowedRelationsInfo"), 1);
  EXPECT_TRUE(PanelBack());

  // The state still meets all three conditions; the stored marks alone keep the explanations
  // closed.
  results->Hide();
  EXPECT_FALSE(description->activeSelf()) << "each explanation once per installation";
}

TEST_F(GameManagerTest, RankExplanationOnlyOutsideTheMiddleBand) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  // The middle band runs from 200 to 299 with both ends included, so 199 and 300 are the nearest
  // ranks that bring the explanation.
  for (const auto& [rank, shows] :
       std::vector<std::pair<int, bool>>{{250, false}, {200, false}, {299, false}, {199, true}, {300, true}}) {
    SCOPED_TRACE(rank);
    // The mark that the explanation was shown is kept in the preferences. Without clearing it, the
    // row for 199 would silence the one for 300.
    services.prefs().DeleteAll();
    DataManager::state().rank = rank;
    description->SetActive(false);
    results->Hide();
    EXPECT_EQ(description->activeSelf(), shows);
  }
}

TEST_F(GameManagerTest, MissingExplanationListSkipsTheExplanationAndGoesOn) {
  services.resources().AddText("RU/GameDescriptions", "not json");
  State state = Serving();
  // A rank outside the middle band, so an explanation is due and the unreadable list is really
  // needed.
  state.rank = 150;
  ASSERT_NO_FATAL_FAILURE(OpenServing(state));
  results->Hide();
  EXPECT_FALSE(description->activeSelf());
  EXPECT_EQ(services.prefs().GetInt("ShowedRankInfo"), 0) << "still due once the list is readable";
  EXPECT_TRUE(log->Contains(LogLevel::Error, "RU/GameDescriptions"));
  EXPECT_TRUE(PanelBack());
}

// Here a is termCounter + birthdayMod. The alert needs a above zero and divisible by 12, and term
// - termCounter greater than 3: with 23 months served, a term of 26 leaves 3 and stays silent,
// while 27 leaves 4 and shows. An endless sentence skips the check of the months left.
TEST_F(GameManagerTest, BirthdayAlertWhenAYearTurnsWithMoreThanThreeMonthsLeft) {
  struct Case {
    int termCounter, birthdayMod, term;
    bool endless;
    bool shows;
  };
  const std::vector<Case> cases = {
      {23, 1, 36, false, true},    // a = 24
      {11, 1, 36, false, true},    // a = 12
      {0, 0, 36, false, false},    // a = 0
      {23, 1, 26, false, false},   // three months left
      {23, 1, 27, false, true},    // four months left
      {22, 1, 36, false, false},   // a = 23
      {-13, 1, 36, false, false},  // a = -12: the remainder keeps the sign
      {24, 0, 0, true, true},      // endless: no term to count
  };
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.termCounter) + "+" + std::to_string(c.birthdayMod) + " of " + std::to_string(c.term));
    DataManager::state().termCounter = c.termCounter;
    DataManager::state().birthdayMod = c.birthdayMod;
    DataManager::state().term = c.term;
    DataManager::state().crime->category = c.endless ? "infinite" : "lite";
    // The flag from a row that showed the alert would suppress it in the next one, so it is
    // cleared along with the window.
    game->showedBirthdayInfo = false;
    description->SetActive(false);
    results->Hide();
    EXPECT_EQ(description->activeSelf(), c.shows);
    // The text is checked only for a shown alert, because a hidden window may still hold the text
    // of an earlier row.
    if (c.shows) {
      EXPECT_EQ(descriptionText->text, "Happy birthday");
    }
  }
}

// Closing the alert changes nothing in the state, so 23 + 1 = 24 still counts as a birthday. The
// flag keeps the alert from reopening at once and is cleared as the turn goes on, so the next
// close of the results shows it again.
TEST_F(GameManagerTest, BirthdayAlertIsSuppressedForOneTurnAfterItShowed) {
  State state = Serving();
  state.termCounter = 23;
  state.birthdayMod = 1;
  state.term = 36;
  ASSERT_NO_FATAL_FAILURE(OpenServing(state));
  results->Hide();
  ASSERT_TRUE(description->activeSelf());
  ASSERT_TRUE(closeDescription->Click());
  EXPECT_FALSE(description->activeSelf());
  EXPECT_FALSE(game->showedBirthdayInfo);
  EXPECT_TRUE(PanelBack());
  results->Hide();
  EXPECT_TRUE(description->activeSelf()) << "the suppression lasts one close of the results";
}

// Both "dead" and "free" end the game, and the category alone picks the page: "infinite" leads to
// the endless page, the others to the ordinary one. The money counter still gets its last update,
// and the explanations are not reached.
TEST_F(GameManagerTest, EndOfTheGameOpensTheEndPageAfterUpdatingTheCounters) {
  struct Case {
    const char* status;
    const char* category;
    bool endless;
  };
  for (const Case c : {Case{"dead", "lite", false}, Case{"free", "hard", false}, Case{"dead", "infinite", true}}) {
    SCOPED_TRACE(std::string(c.status) + " " + c.category);
    State over = Serving();
    over.status = c.status;
    over.crime->category = c.category;
    over.money = 77;
    over.rank = 100;  // would show the rank explanation if the game went on
    DataManager::state() = over;
    if (!root) {
      Build();
      Open();
    }
    // The scene is shared by the rows, so the shows are counted from here.
    const int pages = finalPage->shows, endlessPages = finalEndlessPage->shows;
    std::vector<std::int32_t> money;
    Subscription counter(DataManager::MoneyChanged(), [&](std::int32_t value) { money.push_back(value); });
    results->Hide();
    EXPECT_EQ(money, std::vector<std::int32_t>{77});
    EXPECT_EQ(finalPage->shows - pages, c.endless ? 0 : 1);
    EXPECT_EQ(finalEndlessPage->shows - endlessPages, c.endless ? 1 : 0);
    EXPECT_FALSE(description->activeSelf());
  }
}

// Step 1 marks the first event of a sentence. The folder stays hidden when the scene opens and
// appears once the results of that event close.
TEST_F(GameManagerTest, FirstEventOfASentenceBringsTheQuestFolder) {
  State state = Serving();
  state.step = 1;
  ASSERT_NO_FATAL_FAILURE(OpenServing(state));
  EXPECT_FALSE(questFolder->activeSelf());
  results->Hide();
  EXPECT_TRUE(questFolder->activeSelf());
}

// Three ways to start: a sentence under way without an open event waits for the forward button,
// step 0 asks for the first event by itself, and a saved event reopens without a request.
TEST_F(GameManagerTest, SceneStartFollowsTheSavedGame) {
  struct Case {
    std::int64_t currentEvent;
    std::int32_t step;
    int moves;
    bool dialog;
  };
  for (const Case c : {Case{-1, 12, 0, false}, Case{-1, 0, 1, true}, Case{21, 12, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.currentEvent) + " at step " + std::to_string(c.step));
    DataManager::aftermath().reset();
    if (root) Object::Destroy(root);
    // Destruction is completed by the frame, so the old scene is gone before the next one is
    // built.
    Frames(1);
    State state = Serving();
    state.currentEvent = c.currentEvent;
    state.step = c.step;
    // Without a location the scene has to fall back to the default background, which is checked in
    // each row.
    state.location.reset();
    DataManager::state() = state;
    // The saved event offers variant 5 and the scripted move offers variant 6, so the id on screen
    // tells which of the two was opened.
    DataManager::currentEvent() = EventWith({Variant(5, "v_talk")});
    const int movesBefore = SentTo(kMove);
    ServeMove(state, EventWith({Variant(6, "v_fight")}, 22));
    Build();
    Open();
    Frames(3);
    EXPECT_EQ(SentTo(kMove) - movesBefore, c.moves);
    EXPECT_EQ(dialog->gameObject()->activeSelf(), c.dialog);
    // The panel and the dialog exclude each other at the start: whichever is open, the other must
    // not be.
    EXPECT_EQ(panelAnimator->IsInState(AnimatorState::ENABLE), !c.dialog);
    EXPECT_EQ(background->current.value_or(""), GameManager::DEFAULT_BACKGROUND);
    if (c.currentEvent > 0) {
      ASSERT_TRUE(WaitForAnswers());
      EXPECT_EQ(dialog->variants.front().id, 5) << "the saved event reopens";
    }
  }
}

TEST_F(GameManagerTest, TheStateHolderReachesTheScenesResultsWindowWhileTheSceneLives) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  ASSERT_TRUE(DataManager::resultsWindow());
  // The cast gives both sides the interface type, so the comparison is between pointers to the
  // same part of the object.
  EXPECT_EQ(DataManager::resultsWindow()(), static_cast<IResultsWindow*>(results));
  Object::Destroy(root);
  root = nullptr;
  Frames(1);
  // Either an empty holder or a holder that returns null is accepted; what must not come back is a
  // pointer to the destroyed window.
  EXPECT_FALSE(DataManager::resultsWindow() && DataManager::resultsWindow()()) << "no dangling window after the scene";
}

// The controller unsubscribes from its windows when it is disabled and subscribes when it is
// enabled. Both have to cope with windows that are already gone, since parts of a scene can be
// destroyed in any order.
TEST_F(GameManagerTest, AWindowDestroyedFirstLeavesTheControllerSafeToDisable) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  Object::Destroy(conse->gameObject());
  Object::Destroy(results->gameObject());
  Frames(1);
  game->SetEnabled(false);
  game->SetEnabled(true);
  Object::Destroy(root);
  root = nullptr;
  Frames(1);
  EXPECT_EQ(GameManager::Ins(), nullptr);
}

// A luck window leads to the consequences only if an outcome has been stored. The first close has
// none and must open nothing; the second, from the window with stats, has an empty but present
// outcome, and that is enough.
TEST_F(GameManagerTest, LuckWindowClosingWithoutAnAnswerDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  DataManager::aftermath().reset();
  luck->WindowClosed.Raise();
  EXPECT_FALSE(conse->gameObject()->activeSelf());
  DataManager::aftermath() = Outcome({});
  luckWithStats->WindowClosed.Raise();
  EXPECT_TRUE(conse->gameObject()->activeSelf());
}

TEST_F(GameManagerTest, DebugMoveToAsksForTheNamedEventOnly) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  game->NewEvent("7");
  // The slash at the end of the searched text tells a request for a named event from the ordinary
  // move address. A single character must not send one, while "17" below goes into the path.
  EXPECT_TRUE(http().Sent().empty() || http().Sent().back().url.find("/players/move/") == std::string::npos);
  game->NewEvent("");
  game->NewEvent("17");
  EXPECT_EQ(http().Sent().back().url, "http://story.test/players/move/17");
}

TEST_F(GameManagerTest, DisabledControllerStopsListeningToTheWindows) {
  ASSERT_NO_FATAL_FAILURE(OpenServing());
  game->SetEnabled(false);
  // Nothing may be added while the controller is disabled, so this index also marks where the
  // events after enabling begin.
  const size_t before = analytics.size();
  results->Hide();
  EXPECT_EQ(analytics.size(), before);
  game->SetEnabled(true);
  results->Hide();
  int closed = 0;
  // Counts by name because closing the results can report other events too. Two hits would mean
  // that enabling had subscribed a second time on top of the old subscription.
  for (size_t i = before; i < analytics.size(); ++i) closed += analytics[i].name == "Results_Closed" ? 1 : 0;
  EXPECT_EQ(closed, 1) << "enabled again, each window is reported once";
}

}  // namespace
