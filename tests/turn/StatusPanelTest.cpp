// The status panel's rank and term, the money and karma counters, and the character cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"
#include "turn/CounterController.h"
#include "turn/InfoController.h"
#include "turn/Profile.h"
#include "turn/StarsSlider.h"
#include "turn/UIManager.h"

namespace {

// The fixtures' code strings, such as "theft" or "lefty", are keys into this pack, so a new code
// in the state needs an entry here. The thief entry is lower-case Cyrillic on purpose: the player
// card expects it capitalised, which fails if only single-byte letters are raised.
constexpr const char* kPack = R"({
  "term_mm": "{0} mo", "term_yy": "{0} yr",
  "status_goof": "goof", "status_lame": "lame", "status_man": "man", "status_cool_guy": "cool",
  "status_big_shot": "big", "status_shot_caller": "caller", "status_godfather": "godfather",
  "rel_negative": "hostile", "rel_neutral": "neutral", "rel_positive": "friendly",
  "rank": "Standing", "character_term": "Time left", "endless_term": "Time served", "character_age": "Age",
  "character_crime": "Convicted of {0}", "character_relations": "Terms with you: {0}", "character_perk": "Trait",
  "strength": "Strength", "vitality": "Vitality", "agility": "Agility",
  "ivan": "Ivan", "petrov": "Petrov", "lefty": "Lefty", "theft": "theft", "robbery": "robbery",
  "sema": "Sema", "kuzin": "Kuzin", "bull": "Bull", "thief": "ловкач"
})";

// Shared base that sets up an English pack and a living player with a countable sentence. Derived
// fixtures run their constructors afterwards and may override it, as ProfileTest does with the
// rank, while the term and crime set here still show on the player card.
class StatusTest : public EngineFixture {
 protected:
  ScopedServices services;

  StatusTest() {
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", kPack);
    State& state = DataManager::state();
    state.status = "alive";
    state.rank = 350;
    // 24 months with 6 served leaves 18, which the tests read as "1 yr 6 mo" and as a bar of 18/24
    // = 0.75.
    state.term = 24;
    state.termCounter = 6;
    state.crime = Crime{1, "theft", {}, "lite"};
  }
};

class InfoControllerTest : public StatusTest {
 protected:
  InfoController* panel = nullptr;

  // The panel refreshes itself when it is created, so the state is set first.
  void Build() {
    GameObject* root = GameObject::Create("InfoPanel");
    // The root stays inactive while the widgets are wired up, so the refresh on activation finds
    // every pointer set. Activating it earlier would run that refresh against null widgets.
    root->SetActive(false);
    panel = root->AddComponent<InfoController>();
    panel->rankText = GameObject::Create("Rank", root)->AddComponent<Text>();
    panel->termText = GameObject::Create("Term", root)->AddComponent<Text>();
    panel->rankSlider = GameObject::Create("RankBar", root)->AddComponent<Slider>();
    panel->termSlider = GameObject::Create("TermBar", root)->AddComponent<Slider>();
    root->SetActive(true);
  }
};

// No refresh is called here: activation alone must fill the panel. Rank 350 gives half a bar
// because 700 is the full mark.
TEST_F(InfoControllerTest, RankAndTermShowOnCreation) {
  Build();
  EXPECT_EQ(panel->rankText->text, "Standing: cool");
  EXPECT_FLOAT_EQ(panel->rankSlider->value(), 0.5f);
  EXPECT_EQ(panel->termText->text, "Time left: 1 yr 6 mo");
  EXPECT_FLOAT_EQ(panel->termSlider->value(), 0.75f);
}

TEST_F(InfoControllerTest, BarsFollowTheStateWhenRefreshed) {
  Build();
  const struct {
    std::int32_t rank;
    // Fill is rank / 700 held between 0 and 1: 70 gives 0.1, 700 is exactly full, 800 stays at 1
    // and -50 stays at 0.
    float fill;
  } ranks[] = {{800, 1.0f}, {0, 0.0f}, {-50, 0.0f}, {700, 1.0f}, {70, 0.1f}};
  for (const auto& c : ranks) {
    DataManager::state().rank = c.rank;
    panel->RefreshRank();
    EXPECT_FLOAT_EQ(panel->rankSlider->value(), c.fill) << c.rank;
  }

  DataManager::state().crime->category = "infinite";
  // In this mode the text is the counter itself, 14 = 12 + 2 months. The term is still 24, so
  // counting down would have shown 10 months instead.
  DataManager::state().termCounter = 14;
  panel->RefreshTerm();
  EXPECT_EQ(panel->termText->text, "Time served: 1 yr 2 mo") << "the endless mode shows the time served";
  EXPECT_NEAR(panel->termSlider->value(), 0.178f, 1e-6);

  // Going back to a countable category matters, since the zero term has to reach the branch that
  // divides by the term.
  DataManager::state().crime->category = "lite";
  DataManager::state().term = 0;
  DataManager::state().termCounter = 0;
  panel->RefreshTerm();
  EXPECT_FLOAT_EQ(panel->termSlider->value(), 0.0f) << "no sentence: an empty bar, not a division by zero";
}

TEST_F(InfoControllerTest, LanguageChangeRefreshesAndShowReportsTheOpening) {
  Build();
  // The rank is changed without calling RefreshRank, so the new label can only come from the
  // panel's own handler for the language event.
  DataManager::state().rank = 610;
  LocalizationManager::LanguageChange().Raise();
  EXPECT_EQ(panel->rankText->text, "Standing: godfather");

  int showed = 0;
  panel->WindowShowed.Add([&] { ++showed; });
  panel->Show();
  EXPECT_EQ(showed, 1);

  // The event outlives the panel, so a listener left behind would be called on a destroyed object.
  // The frame that follows lets the destruction take effect before the check.
  Object::Destroy(panel->gameObject());
  Frames(1);
  EXPECT_FALSE(LocalizationManager::LanguageChange().HasListeners()) << "a destroyed panel stops listening";
}

class CounterTest : public StatusTest {
 protected:
  // The flag picks which figure the counter follows and must be set before the first frame, when
  // the counter reads its starting value.
  CounterController* Build(bool isKarma) {
    GameObject* bgObject = GameObject::Create(isKarma ? "KarmaBg" : "MoneyBg");
    auto* counter = bgObject->AddComponent<CounterController>();
    counter->isKarma = isKarma;
    counter->bg = RectTransform::Ensure(bgObject);
    counter->counter = GameObject::Create("Value", bgObject)->AddComponent<Text>();
    return counter;
  }
  static float BgWidth(const CounterController* c) { return c->bg->sizeDelta.x; }
  static float TextWidth(const CounterController* c) {
    return c->counter->gameObject()->GetComponent<RectTransform>()->sizeDelta.x;
  }
};

TEST_F(CounterTest, WidthsGrowWithTheDigits) {
  CounterController* counter = Build(false);
  // Up to three digits keep the base widths of 160 and 63; each further digit adds 21 to both, so
  // 123456 gives 160 + 3 * 21 = 223 and 63 + 63 = 126. Negative values stay at the base width
  // however long they are, as -12345 shows.
  const struct {
    std::int32_t value;
    const char* text;
    float bg;
    float width;
  } cases[] = {
      {0, "0", 160, 63},       {999, "999", 160, 63},       {1000, "1000", 181, 84}, {123456, "123456", 223, 126},
      {-250, "-250", 160, 63}, {-12345, "-12345", 160, 63},
  };
  for (const auto& c : cases) {
    counter->SetCounterTo(c.value);
    EXPECT_EQ(counter->counter->text, c.text);
    EXPECT_FLOAT_EQ(BgWidth(counter), c.bg) << c.value;
    EXPECT_FLOAT_EQ(TextWidth(counter), c.width) << c.value;
  }
}

TEST_F(CounterTest, CountersFollowTheirOwnFigure) {
  DataManager::state().money = 1500;
  DataManager::state().karma = 12;
  CounterController* money = Build(false);
  CounterController* karma = Build(true);
  // The starting values appear only once a frame has run, so the checks below must come after it.
  Frames(1);
  EXPECT_EQ(money->counter->text, "1500") << "the current value shows at start";
  EXPECT_EQ(karma->counter->text, "12");

  // The call replaces the figure rather than adding to it: 1500 becomes 20. The karma text must
  // not move, which shows that each counter listens to its own change.
  DataManager::Money(20);
  EXPECT_EQ(money->counter->text, "20");
  EXPECT_EQ(karma->counter->text, "12");
  DataManager::Karma(4321);
  EXPECT_EQ(karma->counter->text, "4321");
  EXPECT_FLOAT_EQ(BgWidth(karma), 181);

  // SetText works from what the widget already holds, not from the state: five digits typed in
  // directly give 160 + 2 * 21 = 202.
  karma->counter->text = "77777";
  karma->SetText();
  EXPECT_FLOAT_EQ(BgWidth(karma), 202);
  // Text that is not a number is left as it is and logs one warning. The count covers the whole
  // test, so the earlier steps must not have warned either.
  karma->counter->text = "lots";
  karma->SetText();
  EXPECT_EQ(karma->counter->text, "lots");
  EXPECT_EQ(log->Count(LogLevel::Warning), 1u);

  Object::Destroy(money->gameObject());
  Frames(1);
  DataManager::Money(5);  // a destroyed counter is no longer called (a dangling call would crash here)
  EXPECT_EQ(karma->counter->text, "lots");
}

class ProfileTest : public StatusTest {
 protected:
  // The flags leave out optional widgets: without them the nickname and mark pointers stay unset
  // and the stat lists stay empty, and SetUp has to cope with that.
  Profile* Card(bool withNickname, bool withMarks, bool withStats) {
    GameObject* root = GameObject::Create("Card");
    auto* card = root->AddComponent<Profile>();
    card->name = GameObject::Create("Name", root)->AddComponent<Text>();
    card->age = GameObject::Create("Age", root)->AddComponent<Text>();
    card->description = GameObject::Create("Description", root)->AddComponent<Text>();
    card->alt_description = GameObject::Create("Alt", root)->AddComponent<Text>();
    card->status = GameObject::Create("Status", root)->AddComponent<Text>();
    if (withNickname) card->nickName = GameObject::Create("Nick", root)->AddComponent<Text>();
    if (withMarks) {
      card->informer = GameObject::Create("Informer", root);
      card->debt = GameObject::Create("Debt", root);
    }
    if (withStats) {
      for (int i = 0; i < 3; ++i) {
        // Bars and labels are paired by index, in the order strength, vitality, agility that the
        // player card test relies on.
        card->stats.emplace_back(GameObject::Create("Bar", root)->AddComponent<StarsSlider>());
        card->statsLabels.emplace_back(GameObject::Create("Label", root)->AddComponent<Text>());
      }
    }
    return card;
  }

  // Player and cellmate get different values in every field the cards show, so a card that reads
  // the wrong person's data fails.
  ProfileTest() {
    State& state = DataManager::state();
    state.firstNameCode = "ivan";
    state.lastNameCode = "petrov";
    state.nickName = "lefty";
    state.age = 27;
    state.rank = 230;
    state.strength = 3;
    state.vitality = 6;
    state.agility = 0;
    state.perk = Perk{1, "thief", {}, {}};
    state.cmFirstNameCode = "sema";
    state.cmLastNameCode = "kuzin";
    state.cmNickName = "bull";
    state.cmAge = 51;
    state.cmRank = 610;
    state.cmTerm = 60;
    state.cmTermCounter = 47;
    state.cmRelations = 0;
    state.cmCrime = Crime{2, "robbery", {}, "hard"};
    state.variables = OrderedTextMap<std::int32_t>{{"informer", 1}, {"debt", 0}};
  }
};

TEST_F(ProfileTest, PlayerCard) {
  Profile* card = Card(true, true, true);
  card->SetUp(false);
  EXPECT_EQ(card->name->text, "Ivan Petrov");
  EXPECT_EQ(card->age->text, "Age: 27");
  EXPECT_EQ(card->alt_description->text, "Trait: Ловкач");
  EXPECT_EQ(card->nickName->text, "Lefty");
  EXPECT_EQ(card->description->text, "Convicted of theft\n\nTime left: 1 yr 6 mo");
  EXPECT_EQ(card->status->text, "man");
  EXPECT_EQ(card->statsLabels[0]->text, "Strength:");
  EXPECT_EQ(card->statsLabels[2]->text, "Agility:");
  // A stat fills its bar as a share of 6: 3 gives 0.5, 6 gives 1 and 0 gives an empty bar.
  EXPECT_FLOAT_EQ(card->stats[0]->Value(), 0.5f);
  EXPECT_FLOAT_EQ(card->stats[1]->Value(), 1.0f);
  EXPECT_FLOAT_EQ(card->stats[2]->Value(), 0.0f);
  EXPECT_TRUE(card->informer->activeSelf());
  EXPECT_FALSE(card->debt->activeSelf());

  DataManager::state().crime->category = "infinite";
  DataManager::state().nickName.reset();
  // The marker text catches any write to the widget, including one that merely clears it.
  card->nickName->text = "as it was";
  card->SetUp(false);
  EXPECT_EQ(card->description->text, "Convicted of theft\n") << "the endless mode has no term";
  EXPECT_EQ(card->nickName->text, "as it was") << "no nickname leaves the widget alone";
}

TEST_F(ProfileTest, CellmateCardWithThePlayersMarks) {
  Profile* card = Card(true, true, false);
  // The informer key is now absent rather than zero, and its mark must still be hidden. The debt
  // mark shows for 2 as well, so it does not depend on the value being exactly 1.
  DataManager::state().variables = OrderedTextMap<std::int32_t>{{"debt", 2}};
  card->SetUp(true);
  EXPECT_EQ(card->name->text, "Sema Kuzin");
  EXPECT_EQ(card->nickName->text, "Bull");
  // The cellmate's time left is 60 - 47 = 13 months, hence "1 yr 1 mo". Unlike on the player card,
  // the age is part of the description.
  EXPECT_EQ(card->description->text, "Age: 51\n\nConvicted of robbery\n\nTime left: 1 yr 1 mo\n");
  EXPECT_EQ(card->status->text, "godfather");
  // Relations of 0 fall in the hostile band, not the neutral one.
  EXPECT_EQ(card->alt_description->text, "Terms with you: hostile");
  EXPECT_FALSE(card->informer->activeSelf());
  EXPECT_TRUE(card->debt->activeSelf());
}

TEST_F(ProfileTest, FileFillsBothCardsAndCardsWithoutOptionalWidgets) {
  GameObject* file = GameObject::Create("File");
  auto* manager = file->AddComponent<UIManager>();
  manager->my = Card(false, false, false);
  manager->cm = Card(false, false, false);
  // With no variables at all and no optional widgets, filling both cards must still work. The two
  // names then show that each card got its own person.
  DataManager::state().variables.reset();
  manager->SetUpFile();
  EXPECT_EQ(manager->my->name->text, "Ivan Petrov");
  EXPECT_EQ(manager->cm->name->text, "Sema Kuzin");
}

}  // namespace
