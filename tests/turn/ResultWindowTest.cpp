// The results window in a small scene wired as the game scene wires it: rows under their container,
// nine sub-windows with their cards, the continue control, the quest prize control, and the closing
// animation whose end closes the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/CalendarParts.h"
#include "save/SaveManager.h"
#include "startup/ItemsManager.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"
#include "turn/ResultItem.h"
#include "turn/ResultWindowController.h"

namespace {

// Builds a results window by hand and plays whole turns through it on the engine's clock. A test
// writes the turn's outcome into the DataManager statics and calls Show, which fills rows and
// flags sub-windows. With a row on, ShowResults reveals the page and ends with the continue
// control; with none, the page is skipped and the sub-windows start by themselves.
// CheckAndShowSubWindows then opens the flagged ones in index order, and after the last the
// closing animation leads to Hide. The statics outlive a showing, so a test that shows the window
// twice has to undo what it set.
constexpr const char* kPack = R"({
  "term_mm": "{0} mo", "term_yy": "{0} yr",
  "status_goof": "goof", "status_lame": "lame", "status_man": "man", "status_cool_guy": "cool",
  "status_big_shot": "big", "status_shot_caller": "caller", "status_godfather": "godfather",
  "rel_negative": "hostile", "rel_neutral": "neutral", "rel_positive": "friendly",
  "debt": "In debt", "no_debt": "Debt paid", "informer": "Informer", "no_informer": "Not an informer",
  "strength": "Strength", "it_happened": "It happened",
  "knife": "Knife", "tea": "Tea", "cards": "Cards", "soap": "Soap", "rope": "Rope",
  "assigned_nickname": "You are now called", "lefty": "Лёвша",
  "isolator": "Isolator", "free": "Free", "dead": "Dead", "kuzin": "Kuzin",
  "quest_a": "First quest", "quest_b": "Second quest", "lamp": "Lamp", "item_given_up": "No room: gave up {0}"
})";

std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  return sprite;
}

StoryChange Change(std::string name, std::string op, std::string value, std::string variableValue = {}) {
  StoryChange change;
  change.variableName = std::move(name);
  change._operator = std::move(op);
  change.value = std::move(value);
  // An empty argument leaves variableValue unset, while value is set even when empty; the test of
  // changes without a number relies on an empty value.
  if (!variableValue.empty()) change.variableValue = std::move(variableValue);
  return change;
}

Item MakeItem(std::string nameCode) {
  Item item;
  item.nameCode = std::move(nameCode);
  return item;
}

Quest MakeQuest(std::string nameCode, std::string prizeType, std::int32_t prize) {
  Quest quest;
  quest.nameCode = std::move(nameCode);
  quest.prizeType = std::move(prizeType);
  quest.prize = prize;
  return quest;
}

// The tests' waits rest on the 0.25 s that opening and closing take here; a longer clip would
// shift them.
Animator* AddOpenClose(GameObject* object, float length = 0.25f) {
  auto* animator = object->AddComponent<Animator>();
  animator->AddState("Idle", 1.0f, true);
  animator->AddState(AnimatorState::ENABLE, length);
  animator->AddState(AnimatorState::DISABLE, length);
  return animator;
}

class ResultWindowTest : public EngineFixture {
 protected:
  ScopedServices services;
  ResultWindowController* window = nullptr;
  GameObject* page = nullptr;
  GameObject* container = nullptr;
  GameObject* continueObject = nullptr;
  Button* prizeButton = nullptr;
  Button* newYearButton = nullptr;
  CalendarParts* calendar = nullptr;
  std::vector<GameObject*> rowObjects;
  int showed = 0;
  int closed = 0;
  std::vector<int> shownSubWindows;  // in the order they came on

  ResultWindowTest() {
    SaveManager::data().reset();
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", kPack);
    BuildScene();
    // The starting turn is quiet: alive, no changes, no next event, and equal old and new states,
    // so it brings only the description and term rows, and any flag comes from what a test adds.
    State& state = DataManager::state();
    state.status = "alive";
    state.term = 36;
    state.termCounter = 6;
    state.rank = 150;
    state.crime = Crime{1, "theft", {}, "lite"};
    // An empty list lets the term row show; a test that puts an id in it takes that row away.
    state.nextEvents = std::vector<std::int64_t>{};
    // These are copies: a later write to state() does not reach them, so tests that change rank or
    // relations set the states one by one.
    DataManager::oldState() = DataManager::newState() = state;
    DataManager::aftermath() = StoryAftermath{};
    DataManager::aftermath()->descriptionCode = "it_happened";
    DataManager::aftermath()->changes = std::vector<StoryChange>{};
  }
  ~ResultWindowTest() override { SaveManager::data().reset(); }

  // Wires the window by index: row i is child i of the container, and sub-window i has card i and
  // flag i, so the loops must keep creating them in that order.
  void BuildScene() {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* root = GameObject::Create("Results", canvas);
    AddOpenClose(root);
    page = GameObject::Create("Page", root);
    container = GameObject::Create("MainResults", page);
    window = root->AddComponent<ResultWindowController>();
    window->result = page;
    window->mainResults = container;
    for (int i = 0; i < 12; ++i) {
      GameObject* row = GameObject::Create("Row" + std::to_string(i), container);
      AddOpenClose(row);
      // The content has to be the row's first child, since the reveal is checked through
      // GetChild(0). Show switches rows on and the reveal switches their content on, so both start
      // off.
      GameObject* content = GameObject::Create("Content", row);
      auto* item = row->AddComponent<ResultItem>();
      item->value = GameObject::Create("Value", content)->AddComponent<Text>();
      item->icon = GameObject::Create("Icon", content)->AddComponent<Image>();
      if (i == ResultWindowController::TERM_ROW) {
        item->extraImage = GameObject::Create("Extra", content)->AddComponent<Image>();
        item->extraText = GameObject::Create("ExtraText", content)->AddComponent<Text>();
      }
      content->SetActive(false);
      row->SetActive(false);
      window->items.emplace_back(item);
      rowObjects.push_back(row);
    }
    for (int i = 0; i < 9; ++i) {
      GameObject* sub = GameObject::Create("Sub" + std::to_string(i), root);
      AddOpenClose(sub);
      auto* icon = GameObject::Create("Icon", sub)->AddComponent<Image>();
      auto* name = GameObject::Create("Name", sub)->AddComponent<Text>();
      window->subWindows.emplace_back(sub);
      window->subWindowCards.push_back({icon, name});
      // Records which sub-window opened, in order, as the scene's animation would show it.
      sub->GetComponent<Animator>()->OnStateEnter(AnimatorState::ENABLE, [this, i] { shownSubWindows.push_back(i); });
      if (i == ResultWindowController::QUEST_WINDOW) {
        prizeButton = GameObject::Create("Prize", sub)->AddComponent<Button>();
        // The quest's control calls GetPrize, which brings the continue control back later; it
        // does not open the next sub-window itself.
        prizeButton->onClick.Add([this] { window->GetPrize(); });
      }
      if (i == ResultWindowController::NEW_YEAR_WINDOW) {
        calendar = sub->AddComponent<CalendarParts>();
        calendar->oldYear = GameObject::Create("Old", sub)->AddComponent<Text>();
        calendar->newYear = GameObject::Create("New", sub)->AddComponent<Text>();
        newYearButton = GameObject::Create("Go", sub)->AddComponent<Button>();
        // The new year's control goes straight to the next sub-window, without the continue
        // control.
        newYearButton->onClick.Add([this] { window->CheckAndShowSubWindows(); });
      }
      sub->SetActive(false);
    }
    continueObject = GameObject::Create("Continue", root);
    AddOpenClose(continueObject);
    window->continueClick = continueObject;
    continueObject->AddComponent<Button>()->onClick.Add([this] {
      // The scene hides the page when the sub-windows start.
      page->SetActive(false);
      window->CheckAndShowSubWindows();
    });
    // Index 6 is QUEST_WINDOW, whose card also shows the size of the prize.
    window->prizeText = GameObject::Create("PrizeText", window->subWindows[6].get())->AddComponent<Text>();
    window->cmIcons = {MakeSprite("cm0"), MakeSprite("cm1"), MakeSprite("cm2")};
    window->moneyIcon = MakeSprite("money");
    window->karmaIcon = MakeSprite("karma");
    window->extraTerm = MakeSprite("extraTerm");
    window->minusTerm = MakeSprite("minusTerm");
    window->halfSkill = MakeSprite("half");
    window->wholeSkill = MakeSprite("whole");
    window->extraTermColor = Color(1, 0, 0);
    window->minusTermColor = Color(0, 1, 0);
    // The end of the closing animation closes the window.
    root->GetComponent<Animator>()->AddEndEvent(AnimatorState::DISABLE, [this] { window->Hide(); });
    window->WindowShowed.Add([this] { ++showed; });
    window->WindowClosed.Add([this] { ++closed; });
    root->SetActive(false);
    DataManager::resultsWindow() = [this]() -> IResultsWindow* { return window; };
  }

  std::vector<StoryChange>& Changes() { return *DataManager::aftermath()->changes; }

  ResultItem& Row(int index) { return *window->items[static_cast<size_t>(index)]; }
  bool RowOn(int index) { return rowObjects[static_cast<size_t>(index)]->activeSelf(); }
  std::string RowText(int index) { return Row(index).value->text; }
  std::string CardName(int index) { return window->subWindowCards[static_cast<size_t>(index)].Name->text; }
  bool ContinueOn() const { return continueObject->activeSelf(); }
  void PressContinue() {
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_TRUE(ContinueOn()) << "the continue control is not on";
    ASSERT_TRUE(continueObject->GetComponent<Button>()->Click());
  }
  // Shows the window, then reveals the page as the scene does.
  void ShowAndReveal() {
    window->Show();
    // A page without rows is not reported as shown and must not be revealed. The count runs over
    // the whole test, so after one shown page the reveal starts on each later call.
    if (showed > 0) window->StartCoroutine(window->ShowResults());
  }
  // Reads the rows that are on in child order, copies included, so it checks both what is shown
  // and where.
  std::vector<std::string> ContainerTexts() {
    std::vector<std::string> texts;
    for (size_t i = 0; i < container->childCount(); ++i) {
      GameObject* child = container->GetChild(i);
      if (child->activeSelf()) texts.push_back(child->GetComponent<ResultItem>()->value->text);
    }
    return texts;
  }
  std::vector<int> FlaggedSubWindows() const {
    std::vector<int> flagged;
    for (size_t i = 0; i < window->subWindowsToActivate.size(); ++i) {
      if (window->subWindowsToActivate[i]) flagged.push_back(static_cast<int>(i));
    }
    return flagged;
  }
  // Presses continue each time it comes on, until the window closes.
  void ContinueUntilClosed(double maxSeconds = 30) {
    // Clicks whenever continue is on. It does not press the quest's or the new year's own control,
    // so a test has to click those first or the wait runs out. It returns at once while closed is
    // above 0, so a second showing needs the count set back to 0.
    const bool done = engine.RunUntil(
        [this] {
          if (closed > 0) return true;
          if (ContinueOn()) continueObject->GetComponent<Button>()->Click();
          return false;
        },
        maxSeconds);
    ASSERT_TRUE(done) << "the window did not close";
  }
};

TEST_F(ResultWindowTest, EachChangeFillsItsRowWithSignAndValue) {
  // On money a plus sign comes with +=, while -= and a plain = both give a minus. Debt and
  // informer turn 1 and 0 into words, and a skill has one row for a gain and another for a loss.
  const struct {
    StoryChange change;
    int row;
    const char* text;
  } cases[] = {
      {Change("money", "+=", "50"), ResultWindowController::MONEY_ROW, "+50"},
      {Change("money", "-=", "50"), ResultWindowController::MONEY_ROW, "-50"},
      {Change("money", "=", "50"), ResultWindowController::MONEY_ROW, "-50"},
      {Change("karma", "+=", "7"), ResultWindowController::KARMA_ROW, "+7"},
      {Change("rank", "+=", "30"), ResultWindowController::RANK_ROW, "+30"},
      {Change("rank", "-=", "30"), ResultWindowController::RANK_ROW, "-30"},
      {Change("debt", "=", "1"), ResultWindowController::DEBT_ROW, "In debt"},
      {Change("debt", "=", "0"), ResultWindowController::DEBT_ROW, "Debt paid"},
      {Change("informer", "=", "1"), ResultWindowController::INFORMER_ROW, "Informer"},
      {Change("informer", "=", "0"), ResultWindowController::INFORMER_ROW, "Not an informer"},
      {Change("stats", "+=", "1", "strength"), ResultWindowController::SKILL_UP_ROW, "Strength"},
      {Change("stats", "-=", "1", "strength"), ResultWindowController::SKILL_ROW, "Strength"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change.variableName.value_or("") + " " + c.change._operator.value_or("") + " " +
                 c.change.value.value_or(""));
    Changes() = {c.change};
    DataManager::state().nextEvents = std::vector<std::int64_t>{1};  // no term row
    // The cases share one window without closing it, so Show itself must switch off the row of the
    // case before; a leftover would make the count 3.
    window->Show();
    EXPECT_TRUE(RowOn(c.row));
    EXPECT_EQ(RowText(c.row), c.text);
    EXPECT_EQ(ContainerTexts().size(), 2u) << "only the change's row and the description";
    EXPECT_EQ(RowText(ResultWindowController::DESCRIPTION_ROW), "It happened");
  }
}

TEST_F(ResultWindowTest, SecondChangeOfAVariableOverwritesTheRow) {
  // The row holds the last change, not the sum: +5 and then -3 reads -3, not +2.
  Changes() = {Change("karma", "+=", "5"), Change("karma", "-=", "3")};
  window->Show();
  EXPECT_EQ(RowText(ResultWindowController::KARMA_ROW), "-3");
}

TEST_F(ResultWindowTest, SkillAndRelationRowsPickTheirIcons) {
  // A skill change of 1 takes the half icon and one of 2 the whole icon. Relations pick both word
  // and icon by their code, here 2.
  Changes() = {Change("stats", "+=", "1", "strength"), Change("cmRelations", "=", "2")};
  DataManager::newState().cmRelations = DataManager::state().cmRelations = 2;
  window->Show();
  EXPECT_EQ(Row(ResultWindowController::SKILL_UP_ROW).icon->sprite, window->halfSkill);
  EXPECT_EQ(RowText(ResultWindowController::RELATIONS_ROW), "friendly");
  EXPECT_EQ(Row(ResultWindowController::RELATIONS_ROW).icon->sprite, window->cmIcons[2]);

  Changes() = {Change("stats", "+=", "2", "strength"), Change("cmRelations", "=", "5")};
  // Code 5 has no icon either, so the one from the last Show stays; this check needs the first
  // half of the test before it.
  DataManager::newState().cmRelations = DataManager::state().cmRelations = 5;
  window->Show();
  EXPECT_EQ(Row(ResultWindowController::SKILL_UP_ROW).icon->sprite, window->wholeSkill);
  EXPECT_EQ(RowText(ResultWindowController::RELATIONS_ROW), "") << "a code outside 0..2 has no word";
  EXPECT_EQ(Row(ResultWindowController::RELATIONS_ROW).icon->sprite, window->cmIcons[2]) << "and keeps its icon";
}

TEST_F(ResultWindowTest, RankSetByValueShowsTheDifferenceAndFlagsANewTitle) {
  Changes() = {Change("rank", "=", "230")};
  // For a plain = the row shows new minus old, 230 - 180 = +50, and the two ranks carry different
  // titles, so the sub-window is flagged.
  DataManager::oldState().rank = 180;
  DataManager::newState().rank = DataManager::state().rank = 230;
  window->Show();
  EXPECT_EQ(RowText(ResultWindowController::RANK_ROW), "+50");
  EXPECT_EQ(FlaggedSubWindows(), std::vector<int>{ResultWindowController::RANK_WINDOW});

  DataManager::oldState().rank = 230;
  window->Show();
  // Zero is not above zero, so 230 - 230 takes the minus sign.
  EXPECT_EQ(RowText(ResultWindowController::RANK_ROW), "-0");
  EXPECT_TRUE(FlaggedSubWindows().empty()) << "no change of title, no sub-window";

  DataManager::oldState().rank = 250;
  window->Show();
  EXPECT_EQ(RowText(ResultWindowController::RANK_ROW), "-20");
  EXPECT_TRUE(FlaggedSubWindows().empty()) << "a change within one title band shows only the row";
}

TEST_F(ResultWindowTest, RankTitleChangeShowsItsSubWindowWithTheNewTitle) {
  Changes() = {Change("rank", "+=", "60")};
  // The title is compared between the old and the new state, so both have to be set to match the
  // +60 of the change.
  DataManager::oldState().rank = 180;
  DataManager::newState().rank = DataManager::state().rank = 240;
  ShowAndReveal();
  RunFor(2.9);  // description, rank and term rows, one a second
  EXPECT_FALSE(ContinueOn());
  RunFor(0.2);
  PressContinue();
  RunFor(1.0);
  EXPECT_EQ(shownSubWindows, std::vector<int>{ResultWindowController::RANK_WINDOW});
  EXPECT_EQ(CardName(ResultWindowController::RANK_WINDOW), "man");
  ContinueUntilClosed();
  EXPECT_EQ(shownSubWindows.size(), 1u);
}

TEST_F(ResultWindowTest, ChangeWithoutANumberIsSkippedAndLogged) {
  // Text, empty text and text again give three warnings, one for each change, and the money change
  // after them must still be applied. The term row stays on with the months left but without the
  // mark of a change.
  Changes() = {Change("debt", "=", "a lot"), Change("informer", "=", ""), Change("term", "+=", "long"),
               Change("money", "+=", "5")};
  window->Show();
  EXPECT_FALSE(RowOn(ResultWindowController::DEBT_ROW));
  EXPECT_FALSE(RowOn(ResultWindowController::INFORMER_ROW));
  EXPECT_TRUE(RowOn(ResultWindowController::TERM_ROW));
  EXPECT_FALSE(Row(ResultWindowController::TERM_ROW).extraImage->gameObject()->activeSelf());
  EXPECT_EQ(RowText(ResultWindowController::MONEY_ROW), "+5");
  EXPECT_EQ(log->Count(LogLevel::Warning), 3u);
}

TEST_F(ResultWindowTest, TermRowShowsTheMonthsLeftAndTheChangeInItsColour) {
  Changes() = {Change("term", "+=", "12"), Change("term", "-=", "3")};
  // Months left are term minus termCounter, 36 - 6 = 30, shown as 2 yr 6 mo. The first change of
  // 12 reads 1 yr, with no months part at zero; the later -3 is not added in.
  window->Show();
  ResultItem& row = Row(ResultWindowController::TERM_ROW);
  EXPECT_EQ(row.value->text, "2 yr 6 mo");
  EXPECT_TRUE(row.extraImage->gameObject()->activeSelf());
  EXPECT_EQ(row.extraImage->sprite, window->extraTerm) << "the first term change counts";
  EXPECT_EQ(row.extraText->text, "1 yr");
  EXPECT_EQ(row.extraText->color, window->extraTermColor);

  Changes() = {Change("term", "-=", "3")};
  window->Show();
  EXPECT_EQ(row.extraImage->sprite, window->minusTerm);
  EXPECT_EQ(row.extraText->text, "3 mo");
  EXPECT_EQ(row.extraText->color, window->minusTermColor);

  Changes() = {};
  // Without a term to count down, the row takes termCounter as it is: 14 months are 1 yr 2 mo. The
  // mark and text of the last showing have to be cleared.
  DataManager::state().crime->category = "infinite";
  DataManager::state().termCounter = 14;
  window->Show();
  EXPECT_EQ(row.value->text, "1 yr 2 mo") << "the endless mode counts the months served";
  EXPECT_FALSE(row.extraImage->gameObject()->activeSelf());
  EXPECT_EQ(row.extraText->text, "");
}

TEST_F(ResultWindowTest, LocationChangeFlagsItsSubWindowUnlessItIsTheStayingValue) {
  for (const char* value : {"152", "-1"}) {
    SCOPED_TRACE(value);
    Changes() = {Change("location", "=", value)};
    window->Show();
    EXPECT_TRUE(FlaggedSubWindows().empty());
    EXPECT_TRUE(RowOn(ResultWindowController::TERM_ROW)) << "the term row can still be shown";
  }
  Changes() = {Change("location", "=", "7")};
  DataManager::state().location = Location{7, "isolator", "closed"};
  window->Show();
  EXPECT_EQ(FlaggedSubWindows(), std::vector<int>{ResultWindowController::LOCATION_WINDOW});
  EXPECT_FALSE(RowOn(ResultWindowController::TERM_ROW)) << "a location sub-window replaces the term row";
  // The description is set but does not make a page alone; at least one other row is needed.
  EXPECT_TRUE(window->skipPage) << "no row: the page is skipped";
  RunFor(1.0);
  EXPECT_EQ(CardName(ResultWindowController::LOCATION_WINDOW), "ISOLATOR");
}

TEST_F(ResultWindowTest, ExtraItemRowsAreCopiesAtTheirSiblingIndexes) {
  // The first item of each list uses the row already there and the others are copies: 2 + 1 = 3
  // copies, and 12 + 3 = 15 children.
  DataManager::added() = {MakeItem("knife"), MakeItem("tea"), MakeItem("cards")};
  DataManager::removed() = {MakeItem("soap"), MakeItem("rope")};
  DataManager::state().nextEvents = std::vector<std::int64_t>{5};
  window->Show();
  ASSERT_EQ(window->extraItems.size(), 3u);
  EXPECT_EQ(container->childCount(), 15u);
  // The copies of added items stand at index 3, the later one ahead; the copy of a removed item stands
  // three places from the end (counting itself).
  EXPECT_EQ(container->GetChild(2)->GetComponent<ResultItem>()->value->text, "Knife");
  // Added items start at row 2. Tea goes in at index 3, then Cards at 3 pushes Tea to 4, which
  // leaves the old row 3 with Soap at 5. Rope ends at 15 - 3 = 12.
  EXPECT_EQ(container->GetChild(3)->GetComponent<ResultItem>()->value->text, "Cards");
  EXPECT_EQ(container->GetChild(4)->GetComponent<ResultItem>()->value->text, "Tea");
  EXPECT_EQ(container->GetChild(5)->GetComponent<ResultItem>()->value->text, "Soap");
  EXPECT_EQ(container->GetChild(12)->GetComponent<ResultItem>()->value->text, "Rope");
  EXPECT_EQ(ContainerTexts(), (std::vector<std::string>{"Knife", "Cards", "Tea", "Soap", "It happened", "Rope"}));

  // Each copy keeps its own widgets.
  EXPECT_NE(container->GetChild(3)->GetComponent<ResultItem>()->value.get(), Row(2).value.get());

  // The reveal walks the rows in child order, one a second, then brings the continue control.
  window->StartCoroutine(window->ShowResults());
  Frames(1);
  EXPECT_TRUE(container->GetChild(2)->GetChild(0)->activeSelf());
  EXPECT_FALSE(container->GetChild(3)->GetChild(0)->activeSelf());
  RunFor(1.0);
  EXPECT_TRUE(container->GetChild(3)->GetChild(0)->activeSelf());
  EXPECT_FALSE(ContinueOn());
  // Six rows are on, so the last opens at 5 s and continue comes at 6 s; 1.0 + 5.1 is just past
  // that.
  RunFor(5.1);
  EXPECT_TRUE(container->GetChild(12)->GetChild(0)->activeSelf());
  EXPECT_TRUE(ContinueOn());

  ContinueUntilClosed();
  EXPECT_EQ(container->childCount(), 12u) << "the copies are gone when the window closes";
  EXPECT_TRUE(window->extraItems.empty());
}

TEST_F(ResultWindowTest, AnItemGivenUpForRoomSaysSoAmongTheRemovedOnes) {
  DataManager::removed() = {MakeItem("soap")};
  // Given-up items are put after the removed ones, so Tea is a copy behind the description, and
  // its name fills the {0} of the message.
  DataManager::givenUp() = {MakeItem("tea")};
  DataManager::state().nextEvents = std::vector<std::int64_t>{5};
  window->Show();
  EXPECT_EQ(ContainerTexts(), (std::vector<std::string>{"Soap", "It happened", "No room: gave up Tea"}));
}

TEST_F(ResultWindowTest, ItemRowsAndTheYearlyRewardShowTheItemPictures) {
  // Rows take the picture under the item's code with SMALL and the reward card the one with LARGE,
  // so all three names must be there for the icon checks.
  services.resources().AddTexture("Items/knifeSMALL", Texture{});
  services.resources().AddTexture("Items/teaSMALL", Texture{});
  services.resources().AddTexture("Items/lampLARGE", Texture{});
  DataManager::added() = {MakeItem("knife"), MakeItem("tea")};
  window->Show();
  ASSERT_TRUE(Row(ResultWindowController::ADDED_ROW).icon->sprite);
  EXPECT_EQ(Row(ResultWindowController::ADDED_ROW).icon->sprite->name, "knifeSMALL");
  ASSERT_TRUE(window->extraItems.at(0)->icon->sprite);
  EXPECT_EQ(window->extraItems.at(0)->icon->sprite->name, "teaSMALL");

  DataManager::added().clear();
  DataManager::state().crime->category = "infinite";
  // 36 is a whole number of years, so the endless mode opens the new year's sub-window with the
  // reward.
  DataManager::state().termCounter = 36;
  DataManager::yearlyRewardItems() = {MakeItem("lamp")};
  ShowAndReveal();
  RunFor(2.1);
  PressContinue();
  RunFor(0.6);
  const auto& icon = window->subWindowCards[ResultWindowController::NEW_YEAR_WINDOW].Icon->sprite;
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->name, "lampLARGE");
}

TEST_F(ResultWindowTest, ASecondContinueBeforeTheNextSubWindowSkipsNothing) {
  Changes() = {Change("nickName", "=", "lefty"), Change("location", "=", "7")};
  DataManager::state().nickName = "lefty";
  DataManager::state().location = Location{7, "isolator", "open"};
  window->Show();
  RunFor(1.1);
  ASSERT_EQ(shownSubWindows, std::vector<int>{ResultWindowController::NICKNAME_WINDOW});
  // Both calls come before the location has opened. They must count as one step; if the second
  // took a flag as well, the location would be passed over.
  window->CheckAndShowSubWindows();
  window->CheckAndShowSubWindows();
  EXPECT_FALSE(ContinueOn()) << "continue goes away once pressed";
  ContinueUntilClosed();
  EXPECT_EQ(shownSubWindows, (std::vector<int>{1, 2}));
}

TEST_F(ResultWindowTest, SubWindowsComeInIndexOrderWithTheirTexts) {
  State& state = DataManager::state();
  Changes() = {Change("nickName", "=", "lefty"), Change("location", "=", "7")};
  state.nickName = "lefty";
  state.location = Location{7, "isolator", "open"};
  // The name on the card is the old cellmate's, so it is read from the state before the turn.
  DataManager::oldState().cmLastNameCode = "kuzin";
  DataManager::newCellmate() = true;
  DataManager::oldCellmateDead() = true;
  DataManager::shopUpdated() = true;
  window->Show();
  EXPECT_EQ(FlaggedSubWindows(), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(showed, 0) << "no row: the page is skipped and not reported as shown";
  ContinueUntilClosed();
  EXPECT_EQ(shownSubWindows, (std::vector<int>{1, 2, 4, 5}));
  // The capitals have to work beyond ASCII: Лёвша becomes ЛЁВША. The cellmate's fate is put in
  // small letters after the name.
  EXPECT_EQ(CardName(ResultWindowController::NICKNAME_WINDOW), "You are now called\nЛЁВША");
  EXPECT_EQ(CardName(ResultWindowController::CELLMATE_WINDOW), "Kuzin dead");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(window->gameObject()->activeSelf());
  EXPECT_TRUE(page->activeSelf()) << "the page is back for the next turn";

  // A released cellmate.
  DataManager::oldCellmateDead() = false;
  DataManager::shopUpdated() = false;
  // newCellmate is still set, so its sub-window is expected once more; the term row now makes a
  // page, so this showing needs the reveal.
  Changes() = {};
  shownSubWindows.clear();
  // ContinueUntilClosed would stop at once on the count left from the first showing.
  closed = 0;
  ShowAndReveal();
  ContinueUntilClosed();
  EXPECT_EQ(shownSubWindows, std::vector<int>{ResultWindowController::CELLMATE_WINDOW});
  EXPECT_EQ(CardName(ResultWindowController::CELLMATE_WINDOW), "Kuzin free");
}

TEST_F(ResultWindowTest, NothingToShowClosesTheWindowAtOnce) {
  DataManager::state().nextEvents = std::vector<std::int64_t>{9};
  window->Show();
  EXPECT_TRUE(window->skipPage);
  // Half a second of waiting, 0.25 s of closing animation and 0.1 s to spare.
  RunFor(0.5 + 0.25 + 0.1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(showed, 0);
  EXPECT_TRUE(shownSubWindows.empty());
}

TEST_F(ResultWindowTest, TwoCompletedQuestsComeOneAfterTheOther) {
  DataManager::completedQuests() =
      std::vector<Quest>{MakeQuest("quest_a", "money", 100), MakeQuest("quest_b", "karma", 5)};
  // The amounts are what the prize buttons announce: 700 and 40 as they stand, with neither 100
  // nor 5 added.
  DataManager::state().money = 700;
  DataManager::state().karma = 40;
  DataManager::state().nextEvents = std::vector<std::int64_t>{9};
  std::vector<std::int32_t> moneySeen, karmaSeen;
  DataManager::MoneyChanged().Add([&](std::int32_t v) { moneySeen.push_back(v); });
  DataManager::KarmaChanged().Add([&](std::int32_t v) { karmaSeen.push_back(v); });

  window->Show();
  EXPECT_EQ(FlaggedSubWindows(), std::vector<int>{ResultWindowController::QUEST_WINDOW});
  EXPECT_EQ(DataManager::completedQuests()->size(), 1u) << "one quest at a time";
  RunFor(0.6);
  EXPECT_EQ(shownSubWindows, std::vector<int>{ResultWindowController::QUEST_WINDOW});
  EXPECT_EQ(CardName(ResultWindowController::QUEST_WINDOW), "First quest");
  EXPECT_EQ(window->prizeText->text, "100");
  EXPECT_EQ(window->subWindowCards[6].Icon->sprite, window->moneyIcon);
  EXPECT_FALSE(ContinueOn()) << "the quest's own control goes on";

  // After the prize the next quest is looked for at 0.4 s and continue returns at 0.5 s; the
  // checks at 0.35, 0.45 and 0.55 s fall on either side of both. The flag has to come before
  // continue, so that a press finds the next sub-window.
  ASSERT_TRUE(prizeButton->Click());
  EXPECT_EQ(moneySeen, std::vector<std::int32_t>{700});
  RunFor(0.35);
  EXPECT_TRUE(FlaggedSubWindows().empty()) << "the next quest is looked for only after 0.4 s";
  RunFor(0.1);
  EXPECT_EQ(FlaggedSubWindows(), std::vector<int>{ResultWindowController::QUEST_WINDOW});
  EXPECT_EQ(CardName(ResultWindowController::QUEST_WINDOW), "Second quest");
  EXPECT_EQ(window->subWindowCards[6].Icon->sprite, window->karmaIcon);
  EXPECT_FALSE(ContinueOn());
  RunFor(0.1);
  EXPECT_TRUE(ContinueOn()) << "continue comes back 0.5 s after the prize";
  PressContinue();
  RunFor(0.6);
  EXPECT_EQ(shownSubWindows, (std::vector<int>{6, 6}));

  ASSERT_TRUE(prizeButton->Click());
  EXPECT_EQ(karmaSeen, std::vector<std::int32_t>{40});
  ContinueUntilClosed();
  EXPECT_EQ(shownSubWindows.size(), 2u);
  EXPECT_EQ(closed, 1);
}

TEST_F(ResultWindowTest, EndlessNewYearAndNewRecord) {
  State& state = DataManager::state();
  state.crime->category = "infinite";
  state.termCounter = 24;
  state.location = Location{3, "yard", "open"};
  SaveManager::data() = SaveData{};
  // 24 months are one above the record of 23, and also two whole years, so both endless
  // sub-windows are flagged.
  SaveManager::data()->endlessRecord = 23;
  DataManager::yearlyRewardItems() = {MakeItem("lamp")};
  ShowAndReveal();
  EXPECT_EQ(FlaggedSubWindows(), (std::vector<int>{7, 8}));
  EXPECT_EQ(showed, 1) << "the term row makes a page";
  RunFor(2.1);
  PressContinue();
  RunFor(0.6);
  EXPECT_EQ(shownSubWindows, std::vector<int>{ResultWindowController::NEW_YEAR_WINDOW});
  // The year being entered is 24 / 12 + 1 = 3, the one left behind 2.
  EXPECT_EQ(calendar->newYear->text, "3");
  EXPECT_EQ(calendar->oldYear->text, "2");
  EXPECT_EQ(CardName(ResultWindowController::NEW_YEAR_WINDOW), "Lamp");
  EXPECT_FALSE(ContinueOn());
  ASSERT_TRUE(newYearButton->Click());
  ContinueUntilClosed();
  EXPECT_EQ(shownSubWindows, (std::vector<int>{7, 8}));
}

TEST_F(ResultWindowTest, EndlessSubWindowsNeedTheirConditions) {
  State& state = DataManager::state();
  state.crime->category = "infinite";
  SaveManager::data() = SaveData{};
  // A new year needs whole years above zero, an open location and no next event: 24 passes, while
  // 0, 12 when closed and 12 with an event do not. The record needs exactly one month more than an
  // earlier record: 11 over 10 passes, 12 over 10 does not, and 1 over a record of 0 does not
  // count.
  const struct {
    std::int32_t termCounter;
    std::int32_t record;
    const char* locationType;
    bool chained;
    std::vector<int> flagged;
  } cases[] = {
      {24, 0, "open", false, {7}}, {0, 0, "open", false, {}},    {12, 0, "closed", false, {}},
      {12, 0, "open", true, {}},   {11, 10, "open", false, {8}}, {12, 10, "open", false, {7}},
      {1, 0, "open", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.termCounter);
    state.termCounter = c.termCounter;
    SaveManager::data()->endlessRecord = c.record;
    state.location = Location{3, "yard", c.locationType};
    state.nextEvents = c.chained ? std::vector<std::int64_t>{4} : std::vector<std::int64_t>{};
    window->Show();
    EXPECT_EQ(FlaggedSubWindows(), c.flagged);
  }
}

TEST_F(ResultWindowTest, NewYearWithoutRewardLogsNoItems) {
  DataManager::state().crime->category = "infinite";
  // No reward item is set. The error is logged, yet the calendar is still filled: 12 / 12 + 1 = 2.
  DataManager::state().termCounter = 12;
  ShowAndReveal();
  RunFor(2.1);
  PressContinue();
  RunFor(0.6);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "no Items"));
  EXPECT_EQ(calendar->newYear->text, "2");
}

TEST_F(ResultWindowTest, EndedGameShowsOnlyTheSubWindowsStartingWithTheEnd) {
  State& state = DataManager::state();
  state.status = "free";
  // An ended game passes over the change, so no row comes on and the page is skipped; the end and
  // the quest are still shown in index order.
  Changes() = {Change("money", "+=", "50")};
  DataManager::completedQuests() = std::vector<Quest>{MakeQuest("quest_a", "money", 10)};
  int ended = 0;
  DataManager::EventEnded().Add([&](std::int32_t) { ++ended; });
  window->Show();
  EXPECT_FALSE(RowOn(ResultWindowController::MONEY_ROW));
  EXPECT_EQ(showed, 0);
  EXPECT_EQ(FlaggedSubWindows(), (std::vector<int>{3, 6}));
  EXPECT_EQ(ended, 1);
  RunFor(0.6);
  EXPECT_EQ(CardName(ResultWindowController::END_WINDOW), "Free");
  RunFor(0.5);
  PressContinue();
  RunFor(0.6);
  EXPECT_EQ(shownSubWindows, (std::vector<int>{3, 6}));
}

TEST_F(ResultWindowTest, RowsOfTheLastShowingDoNotStay) {
  Changes() = {Change("money", "+=", "50")};
  ShowAndReveal();
  ContinueUntilClosed();
  Changes() = {Change("karma", "+=", "1")};
  DataManager::state().nextEvents = std::vector<std::int64_t>{1};
  // The first showing put the money and term rows on; the next event takes the term away, so
  // anything beyond the two expected texts is a leftover.
  window->Show();
  EXPECT_FALSE(RowOn(ResultWindowController::MONEY_ROW));
  EXPECT_EQ(ContainerTexts(), (std::vector<std::string>{"+1", "It happened"}));
}

TEST_F(ResultWindowTest, LocationIdAboveZeroFlagsTheLocation) {
  window->Show();
  // Only an id above zero flags the sub-window, so 0 must change nothing.
  window->OnLocationChanged(0);
  EXPECT_TRUE(FlaggedSubWindows().empty());
  window->OnLocationChanged(4);
  EXPECT_EQ(FlaggedSubWindows(), std::vector<int>{ResultWindowController::LOCATION_WINDOW});
}

}  // namespace
