// The console's status rule: which state it speaks of, and the words for the term in each mode.
#include <gtest/gtest.h>

#include "app/console/ConsoleStatus.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

namespace {

class ConsoleStatusTest : public EngineFixture {
 protected:
  ScopedServices services;

  ConsoleStatusTest() {
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", R"({"term_mm": "{0} mo", "term_yy": "{0} yr", "rank": "Standing",
      "status_goof": "goof", "character_term": "Time left", "endless_term": "Time served"})");
  }

  static State Character(const char* first, const char* category, std::int32_t step, std::int32_t term,
                         std::int32_t served) {
    State state;
    state.status = "alive";
    state.firstNameCode = first;
    state.lastNameCode = "last";
    state.crime = Crime{1, "theft", {}, category};
    state.step = step;
    state.term = term;
    state.termCounter = served;
    return state;
  }
};

TEST_F(ConsoleStatusTest, TheRuleSpeaksOfTheAnswerBeingToldAndReadsTheModesOwnTerm) {
  const struct {
    const char* name;
    State shown;     // the state on screen
    State answered;  // the state the latest answer was given to
    State answer;    // the latest answer's state
    const char* words;
  } cases[] = {
      {"the answer being told", Character("ivan", "lite", 4, 24, 4), Character("ivan", "lite", 4, 24, 4),
       Character("ivan", "lite", 5, 24, 5), " Standing: goof · Time left: 1 yr 7 mo "},
      {"no answer yet", Character("ivan", "lite", 5, 24, 5), Character("ivan", "lite", 4, 24, 4),
       Character("ivan", "lite", 5, 24, 5), " Standing: goof · Time left: 1 yr 7 mo "},
      {"an endless game counts up", Character("ivan", "infinite", 2, 0, 2), Character("ivan", "infinite", 2, 0, 2),
       Character("ivan", "infinite", 3, 0, 12), " Standing: goof · Time served: 1 yr "},
      // The last answer of the game before, kept when a new one starts: not this character's term.
      {"a new game after an ended one", Character("oleg", "infinite", 0, 0, 0), Character("ivan", "lite", 16, 18, 16),
       Character("ivan", "lite", 17, 18, 17), " Standing: goof · Time served: 0 mo "},
      {"a new game at the step the last one was answered at", Character("oleg", "lite", 1, 12, 1),
       Character("ivan", "infinite", 1, 0, 1), Character("ivan", "infinite", 2, 0, 30),
       " Standing: goof · Time left: 11 mo "},
  };
  for (const auto& c : cases) {
    DataManager::state() = c.shown;
    DataManager::oldState() = c.answered;
    DataManager::newState() = c.answer;
    EXPECT_EQ(ConsoleStatus::Words(), c.words) << c.name;
  }
}

}  // namespace
