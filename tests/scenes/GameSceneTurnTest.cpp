// Whole turns of the built game scene, pressed through its own controls against a scripted server:
// which window comes after which, what is sent, and where the story goes after the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "meta/AchievementsManager.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/ui/Reading.h"
#include "scenes/GameWidgets.h"
#include "scenes/KeyCommands.h"
#include "tests/scenes/GameSceneFixture.h"
#include "turn/StarsSlider.h"

namespace {

// Plays turns by scripting the server's next reply and then pressing the control that asks for it.
// StartTurn brings the variants up, PlayTo chooses the first one and continues past the
// consequences, and FinishResults taps through the results; each expects the scene to be where the
// one before left it. The helpers use ASSERT, which returns from the helper alone, so callers wrap
// them in ASSERT_NO_FATAL_FAILURE to stop the test too. The cases then check windows, requests,
// analytics and the shared save and state, which the fixture resets between tests.
class GameSceneTurnTest : public GameSceneFixture {
 protected:
  // Forward, and the variants on screen.
  void StartTurn(const Event& event, State state = DataManager::state()) {
    // The reply must be in place before the forward press sends the request. Left at its default,
    // the state is the cached one at the time of the call, so the move itself changes no figures.
    ServeMove(state, event);
    ASSERT_TRUE(Press(ControlName::FORWARD));
    ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  }
  // The consequences typed out and continued.
  void PassConsequences() { ASSERT_TRUE(Press(ControlName::CONSEQUENCES_CONTINUE)); }
  // A turn of one variant that answers `answer`, up to the consequences' continue.
  void PlayTo(const SelectVariantData& answer, std::vector<StoryVariant> variants = {Variant(5, "v_talk")}) {
    // The id is read before the list is moved into the event, as the list can no longer be relied
    // on afterwards. The list must not be empty.
    const std::int32_t id = variants.front().id;
    ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith(std::move(variants))));
    ServeSelect(id, answer);
    // The first button stands for the first variant. It has to be affordable and free of a karma
    // price, or the press would open another window and the consequences would not follow.
    ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
    ASSERT_NO_FATAL_FAILURE(PassConsequences());
  }
  // The results' term row as the console or a screen reader tells it.
  static std::string TermRowRead() {
    // Asks for the reading and not the raw text, because the row's reading also says whether the
    // months are left or served.
    const auto* value = ObjectUnder<::Text>("TermRow", "Value");
    return value ? Reading::Of(*value) : "<no term row>";
  }
  // Presses continue on the results and its sub-windows until the results have closed.
  void FinishResults() {
    // Without this first wait, a results window that has not opened yet would look like one that
    // has already closed.
    ASSERT_TRUE(WaitFor([] { return Shown("ResultsWindow"); }));
    ASSERT_TRUE(WaitFor(
        [] {
          // Each check taps continue if it is within reach, so any number of sub-windows is
          // passed. A quest prize or a new year holds continue back behind its own control, so
          // such results would run into the 30 second limit. It returns as soon as the window is
          // gone, leaving the caller to wait for what comes next.
          if (!Shown("ResultsWindow")) return true;
          TapIfReachable(ControlName::RESULTS_CONTINUE);
          return false;
        },
        30));
  }
};

TEST_F(GameSceneTurnTest, APlainTurnFromForwardThroughEveryWindowBackToThePanel) {
  Open();
  ASSERT_TRUE(PanelBack());
  EXPECT_EQ(SentTo(kMove), 0) << "a character in the middle of a sentence waits for the forward button";
  EXPECT_EQ(TextOf("Rank"), "Rank: Man");
  // One year and six months is 18 months; the results row further down reads the same figure.
  EXPECT_EQ(TextOf("Term"), "Term: 1 y 6 mo");
  EXPECT_EQ(TextOf("Value", "MoneyCounter"), "100");

  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({Variant(5, "v_talk"), Variant(6, "v_fight")})));
  EXPECT_FALSE(Reachable(ControlName::FORWARD)) << "the status panel is away while the turn runs";
  EXPECT_EQ(TextOf("Text", "VariantWindow"), "The guard looks at you.");
  EXPECT_EQ(TextOf("Label", ControlName::VARIANTS[1]), "Fight");
  EXPECT_FALSE(Shown(ControlName::VARIANTS[2])) << "only as many buttons as variants";
  // StartTurn waited for the first button alone, so the second needs its own wait before the
  // reading order is compared.
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[1]));
  const auto controls = Controls();
  ASSERT_GE(controls.size(), 2u);
  EXPECT_EQ(controls[0], ControlName::VARIANTS[0]) << "the buttons read top to bottom in the variants' order";

  // The state moves karma to 12 but the outcome lists money alone. This separates two sources:
  // rows come from the listed changes, so no karma row appears, while the counters follow the new
  // state and show 12.
  State after = After(DataManager::state());
  after.money = 130;
  after.karma = 12;
  ServeSelect(6, Answer(after, Outcome({StoryChange{"money", {}, "+=", "30"}})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[1]));
  // The second button carries variant 6, so the id recorded is the variant's own and not the
  // button's index.
  EXPECT_EQ(DataManager::selected().id, 6);
  ASSERT_TRUE(WaitForControl(ControlName::CONSEQUENCES_CONTINUE));
  EXPECT_EQ(SentTo(SelectUrl(6)), 1);
  EXPECT_FALSE(Shown("VariantWindow")) << "the variant window closed at the end of its closing animation";
  EXPECT_EQ(TextOf("Text", "ConsequencesWindow"), "You got away.");
  // The answer has arrived but its state is not yet the cached one: money reads 100 here and 130
  // once the results show.
  EXPECT_EQ(DataManager::state().money, 100) << "the old figures stand while the outcome is told";

  ASSERT_NO_FATAL_FAILURE(PassConsequences());
  ASSERT_TRUE(WaitFor([] { return Shown("ResultsWindow"); }));
  EXPECT_EQ(DataManager::state().money, 130);
  ASSERT_TRUE(WaitForControl(ControlName::RESULTS_CONTINUE)) << "the continue control comes after the rows";
  EXPECT_TRUE(Shown("MoneyRow"));
  EXPECT_EQ(TextOf("Value", "MoneyRow"), "+30");
  EXPECT_TRUE(Shown("TermRow")) << "the story line ended: the term left is shown";
  EXPECT_EQ(TermRowRead(), "Left: 1 y 6 mo");
  EXPECT_EQ(TextOf("Value", "DescriptionRow"), "A quiet day.");
  EXPECT_FALSE(Shown("KarmaRow")) << "a row only for what changed";
  EXPECT_FALSE(Shown("ConsequencesWindow"));

  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(PanelBack());
  EXPECT_FALSE(Shown("ResultsWindow"));
  EXPECT_EQ(TextOf("Value", "MoneyCounter"), "130") << "the counters follow the answer after the results";
  EXPECT_EQ(TextOf("Value", "KarmaCounter"), "12");
  // Still the one move from the start of the turn, since an ended story line waits for the
  // player's forward press.
  EXPECT_EQ(SentTo(kMove), 1);
  for (const char* name : {"InfoPanel_Showed", "Variants_Showed", "Variants_Closed", "Consequenses_Showed",
                           "Consequenses_Closed", "Results_Showed", "Results_Closed"}) {
    EXPECT_TRUE(Sent(name)) << name;
  }
  // The optional is asserted before it is opened. An answer that ends the story line adds its
  // description here, which a chained answer does not.
  ASSERT_TRUE(LetterController::lastEvents());
  EXPECT_EQ((*LetterController::lastEvents())[0].descriptionCode, "out_description");
}

TEST_F(GameSceneTurnTest, TheButtonsShowTheirKeysWhileTheKeyboardIsWhatWasUsedLast) {
  Open();
  ASSERT_TRUE(PanelBack());
  // Finds the hint by its object name below the control and gives null when the control or its
  // hint is absent, so each result is asserted before use.
  const auto hintOn = [](std::string_view control) {
    GameObject* object = Object(control);
    return object ? object->FindDescendant<::Text>("KeyHint") : nullptr;
  };
  ::Text* forward = hintOn(ControlName::FORWARD);
  ASSERT_NE(forward, nullptr);
  EXPECT_FALSE(forward->enabled()) << "no key used yet";
  ASSERT_TRUE(KeyCommands::Press(GameKey::History));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_HISTORY));
  ::Text* close = hintOn(ControlName::CLOSE_HISTORY);
  ASSERT_NE(close, nullptr);
  // The same hint object is checked before the key, after it and after the pointer, so it has to
  // switch on and off in place; here it is on even though the history covers its button.
  EXPECT_TRUE(forward->enabled());
  EXPECT_TRUE(close->enabled()) << "a control shown after the key shows its key too";
  KeyCommands::PointerUsed();
  EXPECT_FALSE(forward->enabled());
  EXPECT_FALSE(close->enabled());
}

TEST_F(GameSceneTurnTest, TheHistoryTellsTheAnsweredEventFromTheStatusPanel) {
  // The fixture starts with no save at all, so this test puts an empty one in place before the
  // scene opens.
  SaveManager::data() = SaveData{};
  Open();
  ASSERT_TRUE(PanelBack());
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({Variant(5, "v_talk"), Variant(6, "v_fight")})));
  State after = After(DataManager::state());
  // The answered event moves the character one step on.
  after.step += 1;
  ServeSelect(6, Answer(after, Outcome({StoryChange{"money", {}, "+=", "30"}})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[1]));
  ASSERT_NO_FATAL_FAILURE(PassConsequences());
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(PanelBack());

  ASSERT_TRUE(Press(ControlName::HISTORY_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_HISTORY));
  // The history is a single text, so it is searched piece by piece. The event's number is left
  // open, while the chosen variant, the outcome and the signed money change must appear word for
  // word.
  const std::string told = TextOf("Text", "HistoryWindow");
  for (const char* piece :
       {"Event ", "The guard looks at you.", "You chose: Fight", "You got away.", "A quiet day.", "+30 money"}) {
    EXPECT_NE(told.find(piece), std::string::npos) << piece << " missing from\n" << told;
  }
  EXPECT_FALSE(Reachable(ControlName::FORWARD)) << "the window covers the panel";
  ASSERT_TRUE(Press(ControlName::CLOSE_HISTORY));
  ASSERT_TRUE(PanelBack());
  EXPECT_FALSE(Shown("HistoryWindow"));
}

TEST_F(GameSceneTurnTest, TheSceneStartsItsThemeAndAButtonClicksOnTheRecordingOutput) {
  // Created before the scene is built, because the theme starts with the scene and would otherwise
  // not be recorded.
  RecordingAudioOutput output;
  Open();
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::HISTORY_OPEN));
  ASSERT_TRUE(Press(ControlName::CLOSE_HISTORY));
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({Variant(5, "v_talk")})));
  ServeSelect(5, Answer(After(DataManager::state()), Outcome({})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  ASSERT_TRUE(WaitForControl(ControlName::CONSEQUENCES_CONTINUE));
  // Taken before the consequences are continued, so the button count stays at three: history
  // opened, history closed, forward.
  const std::vector<std::string> started = output.ClipsStarted();
  const auto count = [&](const char* clip) { return std::count(started.begin(), started.end(), clip); };
  EXPECT_EQ(count(kit::Clips::gameTheme), 1);
  EXPECT_EQ(count(kit::Clips::button), 3) << "the history's two buttons and the forward button";
  EXPECT_EQ(count(kit::Clips::choice), 1) << "a variant sounds as a choice, not as a button";
  // Each clip the scenes play is in the content, as a file the mixer reads.
  for (const char* clip : {kit::Clips::loadingTheme, kit::Clips::menuTheme, kit::Clips::gameTheme, kit::Clips::endTheme,
                           kit::Clips::button, kit::Clips::choice, kit::Clips::purchase, kit::Clips::results,
                           kit::Clips::prize, kit::Clips::lampOn, kit::Clips::lampOff}) {
    // A clip's name is its path inside the content without the extension, so a renamed or missing
    // file shows up here.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(MORVANE_CONTENT_DIR) + "/" + clip + ".wav")) << clip;
  }
}

// The karma held, the control that finally closes the luck window, whether the choice must go out
// with karma, and whether paying is tried first and must be turned away.
struct LuckCase {
  const char* name;
  std::int32_t karma;
  const char* press;
  bool useKarma;
  bool tooLittle;
};

class KarmaPriceTest : public GameSceneTurnTest, public ::testing::WithParamInterface<LuckCase> {};

// Follows a variant priced at 5 karma from its button to the consequences. Pressing it sends
// nothing; the luck window makes the one request, with or without karma, and the answer closes it.
TEST_P(KarmaPriceTest, TheLuckWindowSendsTheChoiceItselfAndClosesOnTheAnswer) {
  const LuckCase& c = GetParam();
  State state = Serving();
  state.karma = c.karma;
  Open(state);
  ASSERT_TRUE(PanelBack());
  StoryVariant priced = Variant(7, "v_fight");
  priced.karmaCost = 5;
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({priced})));
  State after = After(DataManager::state());
  // The answer's state matches what the player did: 10 becomes 5 and 5 becomes 0 when paid, while
  // 10 or 4 stays as it was when declined.
  after.karma = c.useKarma ? c.karma - 5 : c.karma;
  const auto answer = Answer(after, Outcome({StoryChange{"money", {}, "+=", "5"}}));
  // Both forms of the choice get an answer, so sending the wrong one shows in the request counts
  // below and not as a wait that runs out.
  ServeSelect(7, answer, true);
  ServeSelect(7, answer, false);

  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  ASSERT_TRUE(WaitForControl(ControlName::LUCK_PAY));
  EXPECT_TRUE(Shown("LuckWindow"));
  EXPECT_FALSE(Shown("LuckStatsWindow")) << "a variant without a figure takes the plain window";
  EXPECT_EQ(TextOf("Cost", "LuckWindow"), "5");
  EXPECT_EQ(SelectsSent(), 0) << "the turn controller leaves the sending to the luck window";

  // With 4 karma against a price of 5, paying must open the purchase panel, send nothing and take
  // nothing. The player then closes the panel and declines in the luck window, which is still open
  // underneath.
  if (c.tooLittle) {
    ASSERT_TRUE(Press(ControlName::LUCK_PAY));
    ASSERT_TRUE(WaitForControl(ControlName::CLOSE_IAP));
    EXPECT_TRUE(Shown("KarmaTab")) << "the purchase panel opens on its karma tab";
    EXPECT_FALSE(Shown("MoneyTab"));
    EXPECT_EQ(SelectsSent(), 0);
    EXPECT_EQ(DataManager::Karma(), c.karma);
    ASSERT_TRUE(Press(ControlName::CLOSE_IAP));
    ASSERT_TRUE(WaitFor([] { return !Shown("IAP"); }));
  }
  ASSERT_TRUE(Press(c.press));
  if (c.useKarma) {
    // Read before the answer is waited for, so the cached figure itself must already have dropped.
    EXPECT_EQ(DataManager::Karma(), c.karma - 5) << "the price is taken at once";
  }
  ASSERT_TRUE(WaitForControl(ControlName::CONSEQUENCES_CONTINUE));
  EXPECT_EQ(SentTo(SelectUrl(7, true)), c.useKarma ? 1 : 0);
  EXPECT_EQ(SentTo(SelectUrl(7, false)), c.useKarma ? 0 : 1);
  EXPECT_FALSE(Shown("LuckWindow")) << "the answer closed the window";
  EXPECT_TRUE(Sent(c.useKarma ? "increaseChance_Used" : "increaseChance_Refused"));
}

// Holding exactly 5 is the boundary case: it must be enough and leave 0, while 4 must not be.
INSTANTIATE_TEST_SUITE_P(Cases, KarmaPriceTest,
                         ::testing::Values(LuckCase{"Paid", 10, ControlName::LUCK_PAY, true, false},
                                           LuckCase{"PaidWithExactlyThePrice", 5, ControlName::LUCK_PAY, true, false},
                                           LuckCase{"Declined", 10, ControlName::LUCK_DECLINE, false, false},
                                           LuckCase{"NotEnoughKarma", 4, ControlName::LUCK_DECLINE, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSceneTurnTest, AVariantOnAFigureShowsTheFigureAndTheChanceAsStars) {
  State state = Serving();
  state.strength = 3;
  Open(state);
  ASSERT_TRUE(PanelBack());
  StoryVariant priced = Variant(8, "v_fight");
  priced.karmaCost = 2;
  // Naming a figure is what selects the window with stats; a karma price alone opens the plain
  // one.
  priced.depStat = "strength";
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({priced})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  ASSERT_TRUE(WaitForControl(ControlName::LUCK_DECLINE));
  EXPECT_TRUE(Shown("LuckStatsWindow"));
  EXPECT_EQ(TextOf("StatLabel"), "Strength");
  auto* stat = Object<StarsSlider>("StatBar");
  auto* chance = Object<StarsSlider>("ChanceBar");
  // A strength of 3 fills half of its bar, and the chance is read from its own bar separately.
  EXPECT_FLOAT_EQ(stat->Value(), 0.5f);
  EXPECT_FLOAT_EQ(chance->Value(), 0.5f);
}

// Every variant hidden by its conditions: one button goes on, and the next move asks for another event
// (no event left waiting for an answer, so the server draws a new one).
TEST_F(GameSceneTurnTest, AnEventWithEveryVariantHiddenGoesOnToAnother) {
  Open();
  ASSERT_TRUE(PanelBack());
  StoryVariant hidden = Variant(8, "v_fight");
  // No rank in this test comes near 9999, so the condition fails and the event has no variant left
  // to offer.
  hidden.conditions = std::vector<EventCondition>{EventCondition{"rank", {}, ">", "9999"}};
  State waiting = DataManager::state();
  waiting.currentEvent = 21;
  // StartTurn's wait for the first variant button is met by the continue button, which takes that
  // button's place.
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({hidden}), waiting));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "offers no variant this character may choose"));
  EXPECT_EQ(TextOf("Label", ControlName::VARIANTS[0]), "Continue");
  State next = waiting;
  next.currentEvent = 22;
  // The second event has its own id, 22, so its arrival can be told from the first event still
  // standing.
  ServeMove(next, EventWith({Variant(5, "v_talk")}, 22));
  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  // Both events use the same button name, so waiting for the button alone could be satisfied by
  // the old one.
  ASSERT_TRUE(WaitFor([] { return DataManager::currentEvent().id == 22; }));
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  EXPECT_EQ(SelectsSent(), 0) << "nothing was answered for the event passed over";
  const auto sent = services.http().Sent();
  // Both moves go to the same address, so the search runs from the back to find the later request.
  // Its body must carry -1 although the cached state had 21 waiting.
  const auto lastMove = std::find_if(sent.rbegin(), sent.rend(), [](const HttpRequest& r) { return r.url == kMove; });
  ASSERT_NE(lastMove, sent.rend());
  EXPECT_NE(lastMove->body.find("\"currentEvent\":-1"), std::string::npos) << "no event left waiting";
}

TEST_F(GameSceneTurnTest, AVariantDearerThanTheMoneyOpensThePurchasePanelAndChoosesNothing) {
  Open();
  ASSERT_TRUE(PanelBack());
  StoryVariant dear = Variant(9, "v_bribe");
  // The price is 150 and the character holds 100. The second variant is free, so the same event
  // can still be answered afterwards.
  dear.variantCost = 150;
  ASSERT_NO_FATAL_FAILURE(StartTurn(EventWith({dear, Variant(5, "v_talk")})));
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[1]));
  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_IAP));
  EXPECT_TRUE(Shown("MoneyTab")) << "the purchase panel opens on its money tab";
  // An id of 0 means nothing has been chosen; the refused press must not leave variant 9 selected.
  EXPECT_EQ(DataManager::selected().id, 0);
  EXPECT_FALSE(Reachable(ControlName::VARIANTS[1])) << "the panel covers the window";
  ASSERT_TRUE(Press(ControlName::CLOSE_IAP));
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0])) << "the choice stays open";
  EXPECT_EQ(SelectsSent(), 0);

  // The answer is scripted after the check that nothing was sent, and the press that follows shows
  // the window still works once the panel has closed.
  ServeSelect(5, Answer(After(DataManager::state()), Outcome({StoryChange{"karma", {}, "+=", "1"}})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[1]));
  ASSERT_TRUE(WaitForControl(ControlName::CONSEQUENCES_CONTINUE));
  EXPECT_EQ(SentTo(SelectUrl(5)), 1);
}

TEST_F(GameSceneTurnTest, AQuietAnswerWithAChainedEventSkipsTheResultsAndAsksForTheEventAtOnce) {
  Open();
  ASSERT_TRUE(PanelBack());
  State chained = DataManager::state();
  // One event is chained and the outcome changes nothing, so there is neither a row nor a term
  // left to show, and the results are passed over.
  chained.nextEvents = std::vector<std::int64_t>{99};
  ASSERT_NO_FATAL_FAILURE(PlayTo(Answer(chained, Outcome({}))));
  Event next = EventWith({Variant(11, "v_knife")}, 99);
  next.descriptionCode = "ev_next";
  // Scripted after PlayTo, whose StartTurn uses the same address for the first event; the first
  // move has to get its own event before this one is offered.
  ServeMove(chained, next);
  ASSERT_TRUE(WaitFor([this] { return SentTo(kMove) == 2; }));
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  // The button names repeat from event to event, so the text is what proves the second event is on
  // screen.
  EXPECT_EQ(TextOf("Text", "VariantWindow"), "Another morning.");
  EXPECT_FALSE(Sent("Results_Showed"));
  EXPECT_FALSE(Sent("Results_Closed")) << "no results window at all";
  EXPECT_FALSE(Reachable(ControlName::FORWARD));
  EXPECT_FALSE(LetterController::lastEvents()) << "a chained answer adds nothing to the letter";
}

TEST_F(GameSceneTurnTest, AClosedLocationGoesOnToTheNextEventRightAfterTheResults) {
  Open();
  ASSERT_TRUE(PanelBack());
  State locked = After(DataManager::state());
  // The story line is ended on purpose, with no event chained, so the closed location is the one
  // reason left for going on without the forward button.
  locked.location = Location{4, "isolation", "closed"};
  ASSERT_NO_FATAL_FAILURE(PlayTo(Answer(locked, Outcome({StoryChange{"money", {}, "-=", "10"}}))));
  ServeMove(locked, EventWith({Variant(12, "v_talk")}, 31));
  ASSERT_NO_FATAL_FAILURE(FinishResults());
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  EXPECT_EQ(SentTo(kMove), 2) << "the next event was asked for without the forward button";
  EXPECT_EQ(Object<BGSwitch>("Background")->current.value_or(""), "isolation");
}

// The change to the answer's state that calls for the explanation, the preference that remembers
// it was shown, and the text expected in the panel.
struct ExplanationCase {
  const char* name;
  std::function<void(State&)> make;
  const char* preference;
  const char* text;
};

class ExplanationTest : public GameSceneTurnTest, public ::testing::WithParamInterface<ExplanationCase> {};

// Plays two turns with the same answer. The first must bring the explanation between the results
// and the status panel, and the second must go straight to the panel.
TEST_P(ExplanationTest, ShowsOncePerInstallation) {
  const ExplanationCase& c = GetParam();
  Open();
  ASSERT_TRUE(PanelBack());
  State after = After(DataManager::state());
  c.make(after);
  const auto answer = Answer(after, Outcome({StoryChange{"money", {}, "+=", "1"}}));
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));
  ASSERT_NO_FATAL_FAILURE(FinishResults());
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_DESCRIPTION));
  EXPECT_EQ(TextOf("Text", "DescriptionPanel"), c.text);
  // The preference is already set while the panel is open, so an explanation counts as shown
  // before the player closes it.
  EXPECT_EQ(services.prefs().GetInt(c.preference, 0), 1);
  EXPECT_FALSE(Reachable(ControlName::FORWARD));
  ASSERT_TRUE(Press(ControlName::CLOSE_DESCRIPTION));
  ASSERT_TRUE(PanelBack()) << "closing the explanation lets the turn go on";
  EXPECT_FALSE(Shown("DescriptionPanel"));

  // The same figures next turn: the explanation does not come again.
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));
  // FinishResults returns when the results close, so waiting for the panel next is what shows that
  // nothing came in between.
  ASSERT_NO_FATAL_FAILURE(FinishResults());
  ASSERT_TRUE(PanelBack());
  EXPECT_FALSE(Shown("DescriptionPanel"));
}

// Each case alters one figure and leaves the rest of the state alone, so the explanation that
// appears can be traced to that figure.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplanationTest,
    ::testing::Values(ExplanationCase{"Rank", [](State& s) { s.rank = 199; }, "ShowedRankInfo", "About rank"},
                      ExplanationCase{"Debt", [](State& s) { s.debt = 1; }, "ShowedDebtInfo", "About debt"},
                      ExplanationCase{"Relations", [](State& s) { s.cmRelations = 0; }, "ShowedRelationsInfo",
                                      "About relations"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSceneTurnTest, TheBirthdayAlertShowsOnceAndTheNextCloseOpensThePanel) {
  State state = Serving();
  // A sentence of 48 months leaves 25 to go after 23 are served, so the turn stays clear of the
  // end of the sentence.
  state.term = 48;
  state.birthdayMod = 1;
  Open(state);
  ASSERT_TRUE(PanelBack());
  State after = After(DataManager::state());
  after.termCounter = 23;  // 23 + 1 = 24 months: a birthday
  ASSERT_NO_FATAL_FAILURE(PlayTo(Answer(after, Outcome({StoryChange{"money", {}, "+=", "1"}}))));
  ASSERT_NO_FATAL_FAILURE(FinishResults());
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_DESCRIPTION));
  EXPECT_EQ(TextOf("Text", "DescriptionPanel"), "Happy birthday");
  ASSERT_TRUE(Press(ControlName::CLOSE_DESCRIPTION));
  ASSERT_TRUE(PanelBack()) << "the alert is not shown twice in a row";
  EXPECT_FALSE(Shown("DescriptionPanel"));
}

TEST_F(GameSceneTurnTest, SubWindowsComeInOrderRankTitleNicknameCellmate) {
  State state = Serving();
  // The change sets the rank outright to 230, yet the row reads +50: the amount comes from
  // comparing old and new, 230 - 180.
  state.rank = 180;
  state.cmLastNameCode = "cm_petrov";
  Open(state);
  ASSERT_TRUE(PanelBack());
  State after = After(DataManager::state());
  after.rank = 230;
  after.nickName = "nick_rat";
  // The new state names another cellmate, but the window tells of the old one, so Petrov's name
  // has to come from before the answer.
  after.cmLastNameCode = "cm_other";
  SelectVariantData answer =
      Answer(after, Outcome({StoryChange{"rank", {}, "=", "230"}, StoryChange{"nickName", {}, "=", "nick_rat"}}));
  // The cellmate window depends on this flag of the answer and is not listed among the outcome's
  // changes.
  answer.newCellmate = true;
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));
  ASSERT_TRUE(WaitForControl(ControlName::RESULTS_CONTINUE));
  EXPECT_EQ(TextOf("Value", "RankRow"), "+50");

  std::vector<std::string> seen;
  // Each press must bring exactly the next window named here, so a changed order or an extra
  // window in between fails at that step.
  for (const char* window : {"RankWindow", "NicknameWindow", "CellmateWindow"}) {
    ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
    ASSERT_TRUE(WaitFor([window] { return Shown(window); })) << window;
    seen.push_back(window);
    EXPECT_FALSE(Shown("ResultsPage")) << "the page goes when the sub-windows start";
  }
  EXPECT_EQ(TextOf("Name", "RankWindow"), "Man");
  // The nickname's text is Rat in the table and is shown in capitals below its caption.
  EXPECT_EQ(TextOf("Name", "NicknameWindow"), "Your nickname\nRAT");
  EXPECT_EQ(TextOf("Name", "CellmateWindow"), "Petrov free");
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(PanelBack());
  // The results window is closed by now, so the page could not count as shown; its own switch is
  // checked instead, since a page left off would be missing next turn.
  EXPECT_TRUE(Object("ResultsPage")->activeSelf()) << "the page is back for the next turn";
}

TEST_F(GameSceneTurnTest, TwoCompletedQuestsAreAnnouncedOneAfterTheOther) {
  Open();
  ASSERT_TRUE(PanelBack());
  State after = After(DataManager::state());
  // The answer's figures already contain the prizes: 100 and the broom's 20 make 120. Taking a
  // prize brings the counter up to a figure the server has already settled.
  after.money = 120;
  after.karma = 13;
  SelectVariantData answer = Answer(after, Outcome({}));
  Quest broom;
  broom.id = 1;
  broom.nameCode = "q_broom";
  broom.prizeType = "money";
  broom.prize = 20;
  Quest letter;
  letter.id = 2;
  letter.nameCode = "q_letter";
  letter.prizeType = "karma";
  letter.prize = 3;
  answer.complitedQuests = std::vector<Quest>{broom, letter};
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));

  ASSERT_TRUE(WaitFor([] { return Shown("ResultsWindow"); }));
  // The outcome has no changes, but the story line has ended, so the term row alone is enough for
  // the page to be shown.
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE)) << "the page shows the term left first";
  ASSERT_TRUE(WaitForControl(ControlName::PRIZE));
  EXPECT_EQ(TextOf("Name", "QuestWindow"), "Sweep the yard");
  EXPECT_EQ(TextOf("PrizeAmount"), "20");
  EXPECT_FALSE(Reachable(ControlName::RESULTS_CONTINUE)) << "the prize comes first";
  ASSERT_TRUE(Press(ControlName::PRIZE));
  EXPECT_EQ(TextOf("Value", "MoneyCounter"), "120") << "the prize shows on the counter";
  EXPECT_FALSE(Reachable(ControlName::PRIZE)) << "one prize per quest";

  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  // Both quests use the same window, so the wait needs the new name and a fresh prize control
  // together; either alone could still belong to the first quest.
  ASSERT_TRUE(WaitFor([] { return TextOf("Name", "QuestWindow") == "Write home" && Reachable(ControlName::PRIZE); }));
  EXPECT_EQ(TextOf("PrizeAmount"), "3");
  ASSERT_TRUE(Press(ControlName::PRIZE));
  EXPECT_EQ(TextOf("Value", "KarmaCounter"), "13");
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(PanelBack());
}

TEST_F(GameSceneTurnTest, AQuestWithNothingToListSkipsThePageAndGoesOnWithTheChainedEvent) {
  Open();
  ASSERT_TRUE(PanelBack());
  State chained = DataManager::state();
  chained.nextEvents = std::vector<std::int64_t>{42};
  // A location change has no row of its own and the chained event keeps the term row away, which
  // leaves the page empty.
  SelectVariantData answer = Answer(chained, Outcome({StoryChange{"location", {}, "=", "152"}}));
  Quest broom;
  broom.nameCode = "q_broom";
  broom.prizeType = "karma";
  broom.prize = 2;
  answer.complitedQuests = std::vector<Quest>{broom};
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));
  ASSERT_TRUE(WaitForControl(ControlName::PRIZE)) << "no row to show: the quest comes at once";
  EXPECT_FALSE(Shown("TermRow")) << "the story line goes on: no term row";
  EXPECT_FALSE(Sent("Results_Showed")) << "the page was never shown";
  // The chained event is scripted before the last continue, because closing the results sends the
  // request for it.
  ServeMove(chained, EventWith({Variant(12, "v_talk")}, 42));
  ASSERT_TRUE(Press(ControlName::PRIZE));
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(WaitFor([this] { return SentTo(kMove) == 2; })) << "the chained event follows the results";
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  // Closing is reported for the results window as a whole, even though the page inside it was
  // passed over and never reported as shown.
  EXPECT_TRUE(Sent("Results_Closed"));
}

TEST_F(GameSceneTurnTest, AnEndlessNewYearAndANewRecord) {
  State state = Serving();
  state.crime->category = "infinite";
  // 23 months read as 1 year 11 months, and the next month completes the second year, which is
  // what brings the new year window.
  state.termCounter = 23;
  // 24 + 5 = 29 is not a whole number of years, so the birthday alert stays out of the way.
  state.birthdayMod = 5;  // no birthday at 24 months served
  Open(state);
  ASSERT_TRUE(PanelBack());
  EXPECT_EQ(TextOf("Term"), "Served: 1 y 11 mo") << "the endless mode counts the time served";
  SaveData save;
  // The record equals the time served so far, so a single further month, 24, is enough to beat it.
  save.endlessRecord = 23;
  SaveManager::data() = save;
  State after = After(DataManager::state());
  after.termCounter = 24;
  SelectVariantData answer = Answer(after, Outcome({StoryChange{"money", {}, "+=", "3"}}));
  Item reward;
  reward.id = 3;
  reward.nameCode = "it_cake";
  answer.yearlyRewardItems = std::vector<Item>{reward};
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));
  ASSERT_TRUE(WaitForControl(ControlName::RESULTS_CONTINUE));
  EXPECT_EQ(TermRowRead(), "Served: 2 y") << "read aloud or in the console, the row says what it counts";
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(WaitForControl(ControlName::NEW_YEAR_CONTINUE));
  // With 24 months served two years are complete and the third begins, hence 2 and 3.
  EXPECT_EQ(TextOf("OldYear"), "2");
  EXPECT_EQ(TextOf("NewYear"), "3");
  // The fixture's table has no text for this item, so its code stands in the window.
  EXPECT_EQ(TextOf("Name", "NewYearWindow"), "it_cake");
  EXPECT_FALSE(Reachable(ControlName::RESULTS_CONTINUE)) << "the new year has its own control";
  ASSERT_TRUE(Press(ControlName::NEW_YEAR_CONTINUE));
  ASSERT_TRUE(WaitFor([] { return Shown("RecordWindow"); }));
  EXPECT_EQ(TextOf("Title", "RecordWindow"), "New record");
  EXPECT_EQ(TextOf("Name", "RecordWindow"), "Record: 2 y") << "the card shows the new record";
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(PanelBack());
}

// How the game ends, the page that must follow, the control that leaves for the menu and the event
// reported. The event is not looked at in endless cases, so it is empty there.
struct EndCase {
  const char* name;
  const char* status;
  bool endless;
  const char* page;
  const char* leave;
  const char* analyticsEvent;
};

class EndPageTest : public GameSceneTurnTest, public ::testing::WithParamInterface<EndCase> {};

// Plays the turn whose answer ends the game: the ending's sub-window, then the end page, then the
// menu. The save owes the end page from the answer until the page is shown, so a run closed in
// between can still make up for it.
TEST_P(EndPageTest, TheEndOfTheGameShowsItsSubWindowThenItsPageAndLeavesForTheMenu) {
  const EndCase& c = GetParam();
  State state = Serving();
  if (c.endless) state.crime->category = "infinite";
  SaveManager::data() = SaveData{};
  Open(state);
  ASSERT_TRUE(PanelBack());
  State after = After(DataManager::state());
  after.status = c.status;
  after.termCounter = 27;
  ASSERT_NO_FATAL_FAILURE(PlayTo(Answer(after, Outcome({StoryChange{"money", {}, "+=", "3"}}))));
  ASSERT_TRUE(WaitFor([] { return Shown("EndWindow"); })) << "an ended game shows no rows, only its sub-window";
  ASSERT_TRUE(SaveManager::GetBackupSave());
  // Checked while the sub-window is still up: the debt must be in the save before the page
  // appears, and it is checked again as settled once the page is shown.
  EXPECT_TRUE(SaveManager::GetBackupSave()->endPending) << "the saved answer owes its end page";
  // The outcome does list a money change, so the missing row shows that the ending suppresses the
  // rows and not that there was nothing to list.
  EXPECT_FALSE(Shown("MoneyRow"));
  EXPECT_FALSE(Shown("ResultsPage")) << "no empty page of rows behind the sub-window";
  EXPECT_EQ(TextOf("Name", "EndWindow"), c.status == std::string("free") ? "Free" : "Dead");
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(WaitForControl(c.leave));
  EXPECT_TRUE(Shown(c.page));
  EXPECT_EQ(TextOf(c.endless ? "Name" : "Name", c.page), "Ivan Sidorov");
  if (c.endless) {
    // The 27 months served come out as a score of 2700 on the endless page.
    EXPECT_EQ(TextOf("Score"), "Score 2700");
    EXPECT_EQ(TextOf("Title", c.page), "Sentence over") << "not the introduction's title";
  } else {
    EXPECT_EQ(TextOf("Status", c.page), c.status == std::string("free") ? "Free" : "Dead");
    EXPECT_TRUE(Sent(c.analyticsEvent));
  }
  EXPECT_FALSE(Reachable(ControlName::FORWARD)) << "the game has ended";
  EXPECT_FALSE(SaveManager::EndPending()) << "the page has reported the end";
  ASSERT_TRUE(Press(c.leave));
  // The scene leaves through the fixture's counted menu load, and one press must load the menu
  // exactly once.
  ASSERT_TRUE(WaitFor([this] { return menuLoads == 1; }));
}

// The run closed between the answer that ended the game and its end page: the next start opens the game
// scene on the page, which reports the end as it would have, and asks the server for nothing.
TEST_P(EndPageTest, AGameThatEndedBeforeItsPageOpensOnThePageAndReportsTheEndOnce) {
  const EndCase& c = GetParam();
  State ended = Serving();
  if (c.endless) ended.crime->category = "infinite";
  ended.status = c.status;
  ended.termCounter = 27;
  ended.step = 27;
  // An empty save is put in place first, because the two lines after it write into the save and
  // need one to exist.
  SaveManager::data() = SaveData{};
  SaveManager::data()->state = ended;
  SaveManager::data()->endPending = true;
  // The ended state is both in the save and in the cached state, as it would be when a saved game
  // is loaded again; no turn is played here.
  Open(ended);
  ASSERT_TRUE(WaitForControl(c.leave));
  EXPECT_TRUE(Shown(c.page));
  EXPECT_EQ(TextOf("Name", c.page), "Ivan Sidorov");
  if (c.endless) {
    EXPECT_EQ(SaveManager::Record(), 27);
  } else {
    EXPECT_EQ(TextOf("Status", c.page), c.status == std::string("free") ? "Free" : "Dead");
    // Counted and not merely looked for, so reporting the end twice would fail as well.
    EXPECT_EQ(std::count_if(analytics.begin(), analytics.end(),
                            [&c](const AnalyticsEvent& event) { return event.name == c.analyticsEvent; }),
              1);
    // Whole years count: 27 divided by 12 gives 2, and the 3 left over are dropped.
    EXPECT_EQ(AchievementsManager::years(), 2) << "a sentence of 27 steps counts two years";
    ASSERT_TRUE(SaveManager::GetBackupSave());
    EXPECT_TRUE(SaveManager::GetBackupSave()->finishedGame);
    EXPECT_FALSE(SaveManager::GetBackupSave()->endPending) << "a later start does not report it again";
  }
  EXPECT_FALSE(SaveManager::EndPending());
  EXPECT_FALSE(Shown("ResultsWindow"));
  EXPECT_FALSE(Reachable(ControlName::FORWARD)) << "the game has ended";
  EXPECT_TRUE(services.http().Sent().empty()) << "an ended game asks the server for nothing";
  ASSERT_TRUE(Press(c.leave));
  ASSERT_TRUE(WaitFor([this] { return menuLoads == 1; }));
}

// Release and death share one page and differ in status and event, while the endless ending has
// its own page and its own control for a new life.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndPageTest,
    ::testing::Values(EndCase{"Release", "free", false, "FinalPage", ControlName::NEW_LIFE, "Game_End_Free"},
                      EndCase{"Death", "dead", false, "FinalPage", ControlName::NEW_LIFE, "Game_End_Die"},
                      EndCase{"EndlessDeath", "dead", true, "FinalEndlessPage", ControlName::ENDLESS_NEW_LIFE, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSceneTurnTest, AGameRestoredWithAnUnansweredEventReopensItWithoutARequest) {
  State state = Serving();
  state.currentEvent = 21;
  // The event is put in the cache before the scene is opened, since opening decides at once
  // whether to show it or to ask the server.
  DataManager::currentEvent() = EventWith({Variant(5, "v_talk")});
  Open(state);
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  EXPECT_EQ(SentTo(kMove), 0);
  EXPECT_FALSE(Reachable(ControlName::FORWARD));
}

TEST_F(GameSceneTurnTest, AGameRestoredWithoutItsEventAsksTheServerForItAgain) {
  State state = Serving();
  state.currentEvent = 21;
  DataManager::currentEvent() = Event{};  // the save lost it
  // A lost event is asked for under its own id, 21, and not at the plain move address that draws a
  // new one; only the former is scripted here.
  Serve(std::string(kMove) + "/21", MoveAnswer(state, EventWith({Variant(5, "v_talk")})));
  Open(state);
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0])) << "the event came back from the server";
  EXPECT_EQ(SentTo(std::string(kMove) + "/21"), 1);
  // The game recovers, but the loss is still logged as an error.
  EXPECT_TRUE(log->Contains(LogLevel::Error, "of the saved game is missing"));
}

TEST_F(GameSceneTurnTest, ACharacterWithoutEventsAsksForTheFirstAtOnceAndGetsTheQuestTabAfterIt) {
  State state = Serving();
  state.step = 0;
  // Scripted before the scene opens: at step 0 the request goes out without any press.
  ServeMove(state, EventWith({Variant(5, "v_talk")}));
  Open(state);
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0]));
  EXPECT_EQ(SentTo(kMove), 1);
  EXPECT_FALSE(Shown("QuestFolder"));
  State after = After(DataManager::state());
  // The quest tab is hidden at step 0, and the answer that moves the character to step 1 must
  // bring it along with the panel.
  after.step = 1;
  ServeSelect(5, Answer(after, Outcome({StoryChange{"money", {}, "+=", "1"}})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  ASSERT_NO_FATAL_FAILURE(PassConsequences());
  ASSERT_NO_FATAL_FAILURE(FinishResults());
  ASSERT_TRUE(PanelBack());
  EXPECT_TRUE(Shown("QuestFolder"));
}

TEST_F(GameSceneTurnTest, TheRestockedShopsCardOpensTheShopOverTheResults) {
  State state = Serving();
  Item tea;
  tea.id = 1;
  tea.nameCode = "v_talk";
  tea.priceInStore = 5;
  state.shop = std::vector<Item>{tea};
  Open(state);
  ASSERT_TRUE(PanelBack());
  SelectVariantData answer = Answer(After(DataManager::state()), Outcome({StoryChange{"money", {}, "+=", "5"}}));
  // This flag of the answer brings the shop's card; filling the shop in the state does not
  // announce it.
  answer.shopUpdated = true;
  ASSERT_NO_FATAL_FAILURE(PlayTo(answer));
  ASSERT_TRUE(WaitFor([] { return Shown("ResultsWindow"); }));
  ASSERT_TRUE(WaitFor(
      [] {
        // Looks for the card's shop control before tapping continue, so the loop stops at the card
        // and does not tap past it.
        if (Reachable(ControlName::RESULTS_SHOP)) return true;
        TapIfReachable(ControlName::RESULTS_CONTINUE);
        return false;
      },
      30));
  ASSERT_TRUE(Press(ControlName::RESULTS_SHOP));
  ASSERT_TRUE(WaitForControl(ControlName::SHOP_SLOTS[0])) << "the shop opens above the results";
  RunFor(0.5);
  EXPECT_TRUE(Reachable(ControlName::CLOSE_SHOP));
  // The shop's own controls are within reach while the card's button beneath is covered, which
  // shows the shop lies above the results and has not replaced them.
  EXPECT_FALSE(Reachable(ControlName::RESULTS_SHOP));
  ASSERT_TRUE(Press(ControlName::CLOSE_SHOP));
  ASSERT_TRUE(WaitForControl(ControlName::RESULTS_CONTINUE)) << "the results go on where they were";
}

}  // namespace
