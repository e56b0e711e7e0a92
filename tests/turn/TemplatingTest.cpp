// Templating of texts with the character's values, and the rank, term and relation words behind it.
#include <gtest/gtest.h>

#include <string>

#include "platform/log/Log.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Services.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/Parser.h"
#include "turn/VariableTranslator.h"

namespace {

// A small English pack whose texts make every step visible.
constexpr const char* kPack = R"({
  "term_mm": "{0} mo", "term_yy": "{0} yr",
  "status_goof": "goof", "status_lame": "lame", "status_man": "man", "status_cool_guy": "cool",
  "status_big_shot": "big", "status_shot_caller": "caller", "status_godfather": "godfather",
  "rel_negative": "hostile", "rel_neutral": "neutral", "rel_positive": "friendly",
  "ivan": "Ivan", "petrov": "Petrov", "lefty": "Lefty", "thief": "Thief",
  "sema": "Sema", "kuzin": "Kuzin",
  "titled": "{lastName} the {feature}"
})";

// Each test starts from the values assigned in the constructor, so a test may change the shared
// DataManager state without undoing it. A field that a new test changes belongs in that list too,
// or the next test may see the change.
class TemplatingTest : public ::testing::Test {
 protected:
  // Declared before the log capture, so it is constructed first and destroyed last.
  ScopedServices services;
  ScopedLogCapture log;

  TemplatingTest() {
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", kPack);
    State& state = DataManager::state();
    state.status = "alive";
    state.age = 27;
    state.money = -15;
    state.karma = 40;
    state.debt = 1;
    // The template {rank} shows this number itself. The word for it, "man" from the band 200 to
    // 299, comes only from Rank2String.
    state.rank = 230;
    state.PerkCat = 3;
    state.cmAge = 51;
    state.term = 30;
    state.termCounter = 6;
    // Unlike the rank, this code is shown as a word: 2 gives "friendly".
    state.cmRelations = 2;
    // Names are held as keys of the pack, so "ivan" is shown as "Ivan".
    state.firstNameCode = "ivan";
    state.lastNameCode = "petrov";
    state.nickName = "lefty";
    state.cmFirstNameCode = "sema";
    state.cmLastNameCode = "kuzin";
    state.perk = Perk{1, "thief", {}, {}};
  }
};

// The expected texts follow from cutting at every brace of either kind, with the pieces taken in
// turn as literal and key. "a}b{c" gives the literal "a", the unknown key "b" and the literal "c",
// hence "ac". "{{age}}" has an empty key between its first two braces, which makes "age" a
// literal. Keys are matched exactly, so a blank or a capital inside the braces yields nothing.
TEST_F(TemplatingTest, BracesCutTheTextIntoLiteralsAndKeys) {
  const struct {
    const char* content;
    const char* expected;
  } cases[] = {
      {"no braces at all", "no braces at all"},
      {"", ""},
      {"You are {age}.", "You are 27."},
      {"{unknownKey}", ""},
      {"{ age }", ""},
      {"{}", ""},
      {"a}b{c", "ac"},
      {"a{age", "a27"},
      {"{{age}}", "age"},
      {"{age}{cmAge}", "2751"},
      {"{money}/{karma}/{debt}/{rank}/{perkCat}", "-15/40/1/230/3"},
      {"{Age}", ""},
      {"{firstName} {lastName}, {nickName}", "Ivan Petrov, Lefty"},
      {"{cmFirstName} {cmLastName}", "Sema Kuzin"},
      {"{cmRelations}", "friendly"},
      {"{feature}", "Thief"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parser::ParseAndReplace(c.content), c.expected) << c.content;
}

TEST_F(TemplatingTest, TermShowsTheMonthsStillToServe) {
  // 30 - 6 = 24 months: two whole years and no months part, the blank kept.
  EXPECT_EQ(Parser::ParseAndReplace("[{term}]"), "[2 yr]");
  // 30 - 17 = 13 months remain, one full year and one month.
  DataManager::state().termCounter = 17;
  EXPECT_EQ(Parser::ParseAndReplace("{term}"), "1 yr 1 mo");
}

TEST_F(TemplatingTest, NicknameFallsBackToTheFirstNameButTheCellmatesDoesNot) {
  // An empty nickname and an unset one must both fall back.
  DataManager::state().nickName = "";
  EXPECT_EQ(Parser::ReplaceKey("nickName"), "Ivan");
  DataManager::state().nickName.reset();
  EXPECT_EQ(Parser::ReplaceKey("nickName"), "Ivan");
  // The cellmate without a nickname shows the lookup's text for an empty key.
  EXPECT_EQ(Parser::ReplaceKey("cmNickName"), "NULL");
}

TEST_F(TemplatingTest, ATypedNicknameIsShownAsTyped) {
  // "Shorty" is no key of the pack, so the lookup hands back the text itself and leaves a warning
  // in the log.
  DataManager::state().nickName = "Shorty";
  EXPECT_EQ(Parser::ReplaceKey("nickName"), "Shorty");
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Translation for Shorty on en not found"));
}

TEST_F(TemplatingTest, TranslatedValuesAreTemplatedInTurn) {
  // The pack's text for "titled" holds keys of its own, so the result of a lookup goes through the
  // parser again before "!" is appended.
  DataManager::state().firstNameCode = "titled";
  EXPECT_EQ(Parser::ParseAndReplace("{firstName}!"), "Petrov the Thief!");
}

TEST_F(TemplatingTest, ATextThatNamesItselfStopsInsteadOfRecursingForEver) {
  // Not a key of the pack, so it is shown as typed and then templated, which asks for the nickname
  // again.
  DataManager::state().nickName = "{nickName}";
  EXPECT_EQ(Parser::ParseAndReplace("{nickName}"), "");
  // A loop through two keys: the unset nickname falls back to the first name, whose text names
  // both of them.
  DataManager::state().firstNameCode = "{nickName}{firstName}";
  DataManager::state().nickName.reset();
  EXPECT_EQ(Parser::ParseAndReplace("<{firstName}>"), "<>");
  // Ten self-references per level would be 10^8 lookups without a bound on the whole.
  DataManager::state().nickName =
      "{nickName}{nickName}{nickName}{nickName}{nickName}"
      "{nickName}{nickName}{nickName}{nickName}{nickName}";
  EXPECT_EQ(Parser::ParseAndReplace("{nickName}"), "");
  EXPECT_EQ(Parser::ParseAndReplace("{age}"), "27") << "the next text starts with a fresh allowance";
}

TEST_F(TemplatingTest, FeatureWithoutAPerkIsEmpty) {
  DataManager::state().perk.reset();
  EXPECT_EQ(Parser::ReplaceKey("feature"), "");
  // A perk with default fields must read the same as no perk.
  DataManager::state().perk = Perk{};
  EXPECT_EQ(Parser::ReplaceKey("feature"), "");
}

TEST_F(TemplatingTest, BeforeAnyGameIsLoadedEveryKeyIsEmpty) {
  // An empty state gives "" even for keys that otherwise have a fallback text: no "0 mo" for the
  // term and no "NULL" for the cellmate's nickname.
  DataManager::state() = State{};
  EXPECT_EQ(Parser::ParseAndReplace("Age {age}, {firstName} {nickName}{cmNickName}{term}."), "Age ,  .");
}

// A part that is zero is dropped, except that a term of 0 still reads "0 mo". 27 is 2 * 12 + 3,
// hence "2 yr 3 mo", while a negative term stays in months.
TEST_F(TemplatingTest, Term2StringSplitsYearsAndMonths) {
  const struct {
    int term;
    const char* expected;
  } cases[] = {
      {-3, "-3 mo"},     {0, "0 mo"},   {1, "1 mo"},       {11, "11 mo"},        {12, "1 yr"},
      {13, "1 yr 1 mo"}, {24, "2 yr"}, {27, "2 yr 3 mo"}, {143, "11 yr 11 mo"},
  };
  for (const auto& c : cases) EXPECT_EQ(VariableTranslator::Term2String(c.term), c.expected) << c.term;
}

// Bands are 100 wide and include their lower bound: 199 is still "lame" and 200 is "man". The
// first band also takes negative ranks, and the last has no upper end.
TEST_F(TemplatingTest, Rank2StringPicksTheStatusByBand) {
  const struct {
    int rank;
    const char* expected;
  } cases[] = {
      {-50, "goof"},   {0, "goof"},     {99, "goof"},       {100, "lame"},       {199, "lame"},
      {200, "man"},    {299, "man"},    {300, "cool"},      {400, "big"},        {499, "big"},
      {500, "caller"}, {599, "caller"}, {600, "godfather"}, {5000, "godfather"},
  };
  for (const auto& c : cases) EXPECT_EQ(VariableTranslator::Rank2String(c.rank), c.expected) << c.rank;
}

TEST_F(TemplatingTest, CMRelations2StringKnowsOnlyThreeCodes) {
  EXPECT_EQ(VariableTranslator::CMRelations2String(0), "hostile");
  EXPECT_EQ(VariableTranslator::CMRelations2String(1), "neutral");
  EXPECT_EQ(VariableTranslator::CMRelations2String(2), "friendly");
  // Drops earlier entries, so that the count below covers just the two calls with unknown codes.
  log->Clear();
  EXPECT_EQ(VariableTranslator::CMRelations2String(3), "");
  EXPECT_EQ(VariableTranslator::CMRelations2String(-1), "");
  EXPECT_EQ(log->Count(LogLevel::Warning), 0u) << "codes outside 0..2 are not looked up";
}

// Needs no fixture, as the result depends on the number alone. What counts is the remainder after
// whole years: 13 gives the mark of 1, and 35 the mark of 11. Multiples of twelve other than 0
// fill the bar, even -12, while 0 and -5 leave it empty.
TEST(TermToEndless, FollowsTheBarsMarks) {
  const struct {
    int term;
    float expected;
  } cases[] = {
      {0, 0.0f},    {-5, 0.0f},  {-12, 1.0f}, {12, 1.0f},   {24, 1.0f},  {1, 0.094f},
      {13, 0.094f}, {2, 0.178f}, {3, 0.256f}, {4, 0.337f},  {5, 0.423f}, {6, 0.506f},
      {7, 0.591f},  {8, 0.672f}, {9, 0.753f}, {10, 0.837f}, {11, 0.92f}, {35, 0.92f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(VariableTranslator::TermToEndless(c.term), c.expected) << c.term;
}

}  // namespace
