// The end pages: the conduct summary drawn from the phrase groups, the reports of the end of the game,
// the new life, and the endless page with its score and record.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/Text.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"
#include "turn/FinalEndlessPage.h"
#include "turn/FinalPageController.h"

namespace {

// One key per phrase group, so that each sentence names the group it came from.
constexpr const char* kPack = R"({
  "term_mm": "{0} mo", "term_yy": "{0} yr",
  "status_goof": "goof", "status_lame": "lame", "status_man": "man", "status_cool_guy": "cool",
  "status_big_shot": "big", "status_shot_caller": "caller", "status_godfather": "godfather",
  "character_age": "Age", "spent_in_prison": "Time served", "during_imprisonment": "in his years behind bars",
  "max_rank": "Highest standing", "score": "Score: {0}",
  "free": "Released", "dead": "Died", "ivan": " Ivan ", "petrov": "Petrov\n",
  "p_helpInform": "Helped others.", "p_noConflicts": "Never fought.", "p_nojobrefuse": "Always worked.",
  "p_nogambling": "Never gambled.", "p_jobrefuse": "Refused work.", "p_illegal": "Dealt in contraband.",
  "p_gambling": "Gambled.", "p_stealFail": "Was caught stealing.", "p_HadConflicts": "Got into fights.",
  "p_ru": "Отказывался работать."
})";

// The spelling and case must match the p_ keys of the pack, since the fixture joins these names
// into both the resource paths and the keys.
const char* const kGroups[] = {"helpInform", "noConflicts", "nojobrefuse", "nogambling",  "jobrefuse",
                               "illegal",    "gambling",    "stealFail",   "HadConflicts"};

// An unknown group makes at() throw, so a name added to kGroups without its sentence fails at once
// instead of passing as not found.
std::string Sentence(const std::string& group) {
  const std::map<std::string, std::string> sentences = {
      {"helpInform", "Helped others."}, {"noConflicts", "Never fought."},      {"nojobrefuse", "Always worked."},
      {"nogambling", "Never gambled."}, {"jobrefuse", "Refused work."},        {"illegal", "Dealt in contraband."},
      {"gambling", "Gambled."},         {"stealFail", "Was caught stealing."}, {"HadConflicts", "Got into fights."}};
  return sentences.at(group);
}

// The groups a characterisation was drawn from, by their sentences.
std::multiset<std::string> GroupsOf(const std::string& text) {
  // A multiset keeps repeats, so a sentence printed twice no longer equals the expected groups.
  // The search is case-sensitive: it suits the text returned by the Make methods, but not the info
  // text, where the first letter is lowered.
  std::multiset<std::string> groups;
  for (const char* group : kGroups) {
    const std::string sentence = Sentence(group);
    for (size_t at = text.find(sentence); at != std::string::npos; at = text.find(sentence, at + 1)) {
      groups.insert(group);
    }
  }
  return groups;
}

// Both pages read static save data and state, so the constructor writes the values the checks rely
// on. A test then changes just what differs from a released character of 30.
class EndPageTest : public EngineFixture {
 protected:
  ScopedServices services;
  std::vector<AnalyticsEvent> events;
  // Declared after events so that it is destroyed before it: the callback writes into that vector.
  Subscription sent;

  EndPageTest() {
    SaveManager::data() = SaveData{};
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", kPack);
    for (const char* group : kGroups) {
      // Makes a JSON list with a single key, such as ["p_gambling"] under RU/gambling. With one
      // phrase per group, chance can decide the group and its place but not the wording.
      services.resources().AddText(std::string("RU/") + group, std::string(R"(["p_)") + group + R"("])");
    }
    sent = Subscription(EventsTrackingManager::EventSent(), [this](const AnalyticsEvent& e) { events.push_back(e); });
    State& state = DataManager::state();
    state.status = "free";
    state.firstNameCode = "ivan";
    state.lastNameCode = "petrov";
    state.age = 30;
    // 27 months print as 2 yr 3 mo, because 27 = 2 * 12 + 3, and they give the endless score of 27
    // * 100 = 2700.
    state.termCounter = 27;
    state.karma = 45;
    state.money = 300;
    state.maxRank = 250;
    state.crime = Crime{1, "theft", {}, "lite"};
    // A present but empty map, which is a different case from the missing one that the conduct
    // test makes with reset().
    state.variables = OrderedTextMap<std::int32_t>{};
  }
  ~EndPageTest() override { SaveManager::data().reset(); }

  void SetVariables(OrderedTextMap<std::int32_t> variables) { DataManager::state().variables = std::move(variables); }
};

class FinalPageTest : public EndPageTest {
 protected:
  FinalPageController* page = nullptr;

  // The base constructor has already run here, so the state and the phrase texts exist before the
  // page is created.
  FinalPageTest() { BuildPage(); }

  // Wires the texts by hand in place of a scene. It is a method of its own because loading the
  // menu destroys the page, and a test that goes on needs a new one.
  void BuildPage() {
    GameObject* root = GameObject::Create("FinalPage");
    page = root->AddComponent<FinalPageController>();
    page->name = GameObject::Create("Name", root)->AddComponent<Text>();
    page->info = GameObject::Create("Info", root)->AddComponent<Text>();
    page->status = GameObject::Create("Status", root)->AddComponent<Text>();
    // Left inactive so that the check after Show() proves that Show() itself activates the page.
    root->SetActive(false);
  }
};

// The weights are compared, and a tie is good: help 1 against fightzek 1 passes, while jobrefuse 1
// against help 0 does not. A bad tag at 0 weighs nothing, and a tag outside the rules does not
// count against the character even at 9.
TEST_F(FinalPageTest, ConductIsGoodWhenGoodTagsOutweighTheOthers) {
  const struct {
    OrderedTextMap<std::int32_t> variables;
    bool good;
  } cases[] = {
      {{}, true},
      {{{"help", 2}, {"fightzek", 1}}, true},
      {{{"help", 1}, {"fightzek", 1}}, true},
      {{{"jobrefuse", 1}, {"help", 0}}, false},
      {{{"isinformer", 1}, {"help", 1}, {"illegal", 1}, {"killzek", 2}}, false},
      {{{"jobrefuse", 0}}, true},
      {{{"unrelated", 9}}, true},
  };
  for (const auto& c : cases) {
    SetVariables(c.variables);
    EXPECT_EQ(page->isGood(), c.good) << ::testing::PrintToString(c.variables);
  }
  DataManager::state().variables.reset();
  EXPECT_TRUE(page->isGood()) << "no story variables at all";
}

TEST_F(FinalPageTest, CandidatesFollowTheTagsPresent) {
  using Groups = std::multiset<std::string>;
  // No row expects more than three groups, which is the limit for one text, so the result is the
  // same on each run although the order is random. The row with three tags at 0 loses nogambling:
  // for the candidates a tag counts by being present, not by its value.
  const struct {
    OrderedTextMap<std::int32_t> variables;
    bool good;
    Groups groups;
  } cases[] = {
      {{{"help", 2}, {"fightzek", 1}}, true, Groups{"helpInform", "nojobrefuse", "nogambling"}},
      {{}, true, Groups{"noConflicts", "nojobrefuse", "nogambling"}},
      {{{"gambling", 0}, {"stealFail", 0}, {"illegal", 0}}, true, Groups{"noConflicts", "nojobrefuse"}},
      {{{"jobrefuse", 1}, {"help", 0}}, false, Groups{"jobrefuse"}},
      {{{"jobrefuse", 1}, {"help", 0}, {"conflict", 1}}, false, Groups{"jobrefuse", "HadConflicts"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.variables));
    SetVariables(c.variables);
    // The flag picks the method directly, so the choice of phrases is checked apart from isGood().
    const std::string text = c.good ? page->MakeGoodCharacteristics() : page->MakeBadCharacteristics();
    EXPECT_EQ(GroupsOf(text), c.groups) << text;
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), ' ') << "trailing blank removed";
  }
}

TEST_F(FinalPageTest, AtMostThreeSentencesFromDifferentGroupsInRandomOrder) {
  // Five tags at once offer more than the three sentences allowed, so the limit and the draw both
  // come into play.
  SetVariables({{"jobrefuse", 1}, {"illegal", 1}, {"gambling", 1}, {"stealFail", 1}, {"fightzek", 1}});
  std::set<std::string> firstSentences;
  for (int run = 0; run < 60; ++run) {
    const std::string text = page->MakeBadCharacteristics();
    const auto groups = GroupsOf(text);
    EXPECT_EQ(groups.size(), 3u) << text;
    // Turning the multiset into a set drops repeats; a size that stays at three means that no
    // group was used twice.
    EXPECT_EQ(std::set<std::string>(groups.begin(), groups.end()).size(), 3u) << "one sentence per group";
    // The sentences of the pack contain a full stop only at their end, so the text before the
    // first one is the opening sentence.
    firstSentences.insert(text.substr(0, text.find('.')));
  }
  EXPECT_GT(firstSentences.size(), 2u) << "the order is drawn at random";
}

TEST_F(FinalPageTest, TheRunsSeedReplaysTheSentences) {
  const auto sentences = [this](std::uint64_t seed) {
    // The leading :: is needed because a plain Run inside a test body finds the method of that
    // name in the gtest base class. The object lives until the lambda returns, so both calls with
    // seed 5 begin the sequence afresh.
    const ::Run run(seed);
    SetVariables({{"jobrefuse", 1}, {"illegal", 1}, {"gambling", 1}, {"stealFail", 1}, {"fightzek", 1}});
    std::vector<std::string> texts;
    // Six texts in a row make it very unlikely that two different seeds give equal lists by
    // chance.
    for (int i = 0; i < 6; ++i) texts.push_back(page->MakeBadCharacteristics());
    return texts;
  };
  EXPECT_EQ(sentences(5), sentences(5));
  EXPECT_NE(sentences(5), sentences(6));
}

TEST_F(FinalPageTest, ShowFillsThePageAndReportsTheEnd) {
  SetVariables({{"jobrefuse", 1}});
  // With karma 45 and money 300 in the state, these starting values give the deltas 45 - 40 = 5
  // and 300 - 500 = -200.
  SaveManager::data()->startKarma = 40;
  SaveManager::data()->startMoney = 500;
  int showed = 0;
  page->WindowShowed.Add([&] { ++showed; });
  page->Show();
  EXPECT_TRUE(page->gameObject()->activeSelf());
  EXPECT_EQ(showed, 1);
  // The pack holds the names with stray blanks and a line break, so this also proves that they are
  // trimmed before they are joined.
  EXPECT_EQ(page->name->text, "Ivan Petrov");
  EXPECT_EQ(page->status->text, "Released");
  EXPECT_EQ(page->info->text, "Age: 30\nTime served: 2 yr 3 mo\n\nIvan, in his years behind bars refused work.");
  EXPECT_TRUE(SaveManager::data()->finishedGame);
  // The order matters: the two deltas come first and the kind of ending last.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Karma_Delta");
  EXPECT_EQ(events[0].kind, AnalyticsEvent::Kind::WithCategory);
  EXPECT_EQ(events[0].param, (std::optional<std::variant<double, std::string>>(5.0)));
  EXPECT_EQ(events[1].name, "Money_Delta");
  EXPECT_EQ(events[1].param, (std::optional<std::variant<double, std::string>>(-200.0)));
  EXPECT_EQ(events[2].name, "Game_End_Free");
  EXPECT_FALSE(events[2].param.has_value());
}

TEST_F(FinalPageTest, CharacterisationStartsInLowerCaseInAnyAlphabet) {
  SetVariables({{"jobrefuse", 1}});
  // Replaces the phrase list of the fixture. Cyrillic letters take two bytes in UTF-8, so lowering
  // just the first byte would leave the capital or damage the text.
  services.resources().AddText("RU/jobrefuse", R"(["p_ru"])");
  page->Show();
  EXPECT_EQ(page->info->text,
            "Age: 30\nTime served: 2 yr 3 mo\n\nIvan, in his years behind bars отказывался работать.");
}

TEST_F(FinalPageTest, DeadCharacterEndsWithDie) {
  DataManager::state().status = "dead";
  page->Show();
  EXPECT_EQ(page->status->text, "Died");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].name, "Game_End_Die");
}

TEST_F(FinalPageTest, MissingOrEmptyPhraseGroupKeepsThePlaceholderAndStillReports) {
  // With no variables the good text needs all three of noConflicts, nojobrefuse and nogambling, so
  // the broken group is reached in each round whatever the order. The contents are an empty text,
  // an empty list, an object in place of a list, and text that is not JSON.
  for (const char* content : {"", "[]", "{\"a\": 1}", "not json"}) {
    SCOPED_TRACE(content);
    services.resources().AddText("RU/nogambling", content);
    // Events, log and flag are cleared so that the counts below belong to this round alone.
    events.clear();
    log->Clear();
    SaveManager::data()->finishedGame = false;
    page->Show();
    EXPECT_EQ(page->info->text, FinalPageController::PLACEHOLDER);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(SaveManager::data()->finishedGame) << "the end is reported all the same";
    EXPECT_EQ(events.size(), 3u);
  }
}

TEST_F(FinalPageTest, NewLifeOpensTheMenuAndOffersTheRatingOnlyAfterARelease) {
  int menuLoads = 0;
  engine.RegisterScene(1, "Menu", [&] { ++menuLoads; });
  int offers = 0;
  // The hook is static and captures a local by reference, so it has to be cleared before this test
  // returns.
  FinalPageController::offerRating() = [&] { ++offers; };
  page->NewLife();
  // The scene load is not finished when NewLife() returns; the frames let it complete.
  Frames(2);
  EXPECT_EQ(menuLoads, 1);
  EXPECT_EQ(offers, 1);

  DataManager::state().status = "dead";
  BuildPage();  // the menu scene took the old page with the game scene
  page->NewLife();
  Frames(2);
  EXPECT_EQ(menuLoads, 2);
  EXPECT_EQ(offers, 1);
  FinalPageController::offerRating() = nullptr;
}

class FinalEndlessPageTest : public EndPageTest {
 protected:
  FinalEndlessPage* page = nullptr;

  FinalEndlessPageTest() {
    GameObject* root = GameObject::Create("EndlessPage");
    page = root->AddComponent<FinalEndlessPage>();
    page->Name = GameObject::Create("Name", root)->AddComponent<Text>();
    page->info = GameObject::Create("Info", root)->AddComponent<Text>();
    page->score = GameObject::Create("Score", root)->AddComponent<Text>();
    root->SetActive(false);
    // This category marks an endless sentence. The crime was set by the base constructor, so it
    // can be dereferenced here.
    DataManager::state().crime->category = "infinite";
  }
};

TEST_F(FinalEndlessPageTest, ShowsTheScoreAndReportsTheMonthsAsTheRecord) {
  // A record below the 27 months served, so the page has to replace it.
  SaveManager::data()->endlessRecord = 20;
  std::vector<std::int64_t> scores;
  SaveManager::links().reportScore = [&](std::int64_t score) { scores.push_back(score); };
  int showed = 0;
  page->WindowShowed.Add([&] { ++showed; });
  page->Show();
  EXPECT_EQ(page->Name->text, "Ivan Petrov");
  EXPECT_EQ(page->info->text, "Age: 30\nTime served: 2 yr 3 mo x 100\nHighest standing: man");
  EXPECT_EQ(page->score->text, "Score: 2700");
  // The record is kept in months, while the reported score is the same number times 100.
  EXPECT_EQ(SaveManager::data()->endlessRecord, 27);
  EXPECT_EQ(scores, std::vector<std::int64_t>{2700});
  EXPECT_TRUE(page->gameObject()->activeSelf());
  EXPECT_EQ(showed, 1);
}

}  // namespace
