/*
 * Checks how AchievementsManager turns story tags, rank and the end of a game into reports to the
 * game service, and how served years add up in the save. A test fills the shared static state
 * (aftermath, state, save data, years), loads an achievement list and calls a check, then compares
 * the reports the service recorded, order included. The list has to be loaded before a check,
 * since without one nothing is reported. Years are counted from game steps, twelve to a year.
 */
#include "tests/meta/MetaFixture.h"

namespace {

class AchievementsTest : public MetaFixture {
 protected:
  // The tag under test sits in the relation's end node, which is where the checks below expect it
  // to be found.
  static RelTag Relation(const std::string& tag) {
    RelTag relation;
    relation.endNode = Tag{1, tag};
    return relation;
  }
  // Replaces the whole aftermath, so nothing from an earlier call stays. The tag list is optional
  // and must be given an empty vector before anything is pushed through it. Duplicates and order
  // are kept.
  static void Aftermath(const std::vector<std::string>& tags) {
    StoryAftermath aftermath;
    aftermath.tags = std::vector<RelTag>{};
    for (const auto& tag : tags) aftermath.tags->push_back(Relation(tag));
    DataManager::aftermath() = aftermath;
  }
  // Copies the matching reports in the order they were made, so tests can index into the result.
  std::vector<Report> Reports(Kind kind) const {
    std::vector<Report> out;
    for (const auto& r : service().reports) {
      if (r.kind == kind) out.push_back(r);
    }
    return out;
  }
  // The crime is optional too: it is created first, because the category is written through it. A
  // step of 36 stands for three years.
  static void EndGame(const char* status, const char* category, std::int32_t step) {
    DataManager::state().status = status;
    DataManager::state().crime = Crime{};
    DataManager::state().crime->category = category;
    DataManager::state().step = step;
  }
};

TEST_F(AchievementsTest, IdsComeFromTheSettingsOrTheEntryName) {
  // Just one of the two makeneck ids is set, so the other must fall back to its entry name.
  services.settings().Set("game_service.achievement.makeneck_2", std::string("CgkIsecond"));
  AchievementsManager::LoadTables();
  ASSERT_EQ(AchievementsManager::achievements().size(), 5u);
  EXPECT_EQ(AchievementsManager::achievements()[0].tag, "makeneck");
  EXPECT_EQ(AchievementsManager::achievements()[0].googleKey, "makeneck_1");
  EXPECT_EQ(AchievementsManager::achievements()[1].googleKey, "CgkIsecond");
  EXPECT_EQ(AchievementsManager::achievements()[4].tag, "killzek");
  EXPECT_EQ(AchievementsManager::onFreeCat().front().first, "middle");
  EXPECT_EQ(AchievementsManager::onRank().back().first, 600);
}

TEST_F(AchievementsTest, NothingIsReportedWithoutALoadedList) {
  service().achievements.reset();
  AchievementsManager::LoadAchievements({});
  Aftermath({"makeneck"});
  // Above the last threshold of 600, so with a list loaded this rank would be reported.
  DataManager::state().rank = 700;
  AchievementsManager::CheckForAchievements();
  EndGame("free", "lite", 36);
  // 2 years so far plus 36 / 12 = 3 from this game gives the 5 expected below.
  AchievementsManager::years() = 2;
  SaveManager::data() = SaveData{};
  AchievementsManager::CheckForEndAchievements();
  EXPECT_TRUE(service().reports.empty());
  EXPECT_EQ(AchievementsManager::years(), 5) << "years are added all the same";
  EXPECT_EQ(SaveManager::data()->years, 5);
}

TEST_F(AchievementsTest, TwoMakeneckRelationsIncrementBothAchievementsTwice) {
  LoadList();
  Aftermath({"makeneck", "hospital", "makeneck"});
  AchievementsManager::CheckForAchievements();
  // Relations are walked in story order and matched against the table for each one, so a repeated
  // tag is reported again instead of being merged into a step of 2.
  const std::vector<Report> expected{{Kind::Increment, "makeneck_1", 1},
                                     {Kind::Increment, "makeneck_2", 1},
                                     {Kind::Increment, "hospital", 1},
                                     {Kind::Increment, "makeneck_1", 1},
                                     {Kind::Increment, "makeneck_2", 1}};
  EXPECT_EQ(service().reports, expected);
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Incremented makeneck,  makeneck_2"));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Achievement succes"));
}

TEST_F(AchievementsTest, CompletedOrUnknownAchievementsAreSkipped) {
  LoadList({"makeneck_1"});
  // Edits a copy of the service's list and loads it again, because the manager must see the list
  // without "isolator". The tag "nobody" has no entry at all, which leaves makeneck_2 as the
  // single report.
  auto list = *service().achievements;
  std::erase_if(list, [](const GameAchievement& a) { return a.id == "isolator"; });
  service().achievements = list;
  AchievementsManager::LoadAchievements({});
  Aftermath({"makeneck", "isolator", "nobody"});
  AchievementsManager::CheckForAchievements();
  EXPECT_EQ(service().reports, (std::vector<Report>{{Kind::Increment, "makeneck_2", 1}}));
}

// 550 reaches 400 and 500 but not 600, and both reached ranks are reported in one check.
TEST_F(AchievementsTest, Rank550UnlocksTheFirstTwoRankAchievements) {
  LoadList();
  DataManager::state().rank = 550;
  AchievementsManager::CheckForAchievements();
  EXPECT_EQ(service().reports,
            (std::vector<Report>{{Kind::Progress, "rank_400", 100}, {Kind::Progress, "rank_500", 100}}));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Completed rank rank_500"));
}

TEST_F(AchievementsTest, GameYearsRoundHalvesToEven) {
  struct Case {
    std::int32_t step, years;
  };
  // Steps are divided by 12: 6 gives 0.5 and rounds to 0, 18 gives 1.5 and rounds to 2, 30 gives
  // 2.5 and also rounds to 2. Ordinary rounding up of halves would break 6, 30 and 54.
  for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{6, 0}, Case{7, 1}, Case{18, 2}, Case{30, 2}, Case{42, 4},
                        Case{54, 4}, Case{66, 6}, Case{12, 1}}) {
    EXPECT_EQ(AchievementsManager::GameYears(c.step), c.years) << c.step;
  }
}

TEST_F(AchievementsTest, ShortGameAddsNoYearsAndIncrementsByZero) {
  LoadList();
  SaveManager::data() = SaveData{};
  AchievementsManager::years() = 3;
  EndGame("free", "lite", 5);
  AchievementsManager::CheckForEndAchievements();
  EXPECT_EQ(AchievementsManager::years(), 3);
  const auto increments = Reports(Kind::Increment);
  // Guards the indexing below. More increments may follow the four term ones, as a release has its
  // own.
  ASSERT_GE(increments.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(increments[i], (Report{Kind::Increment, "term_" + std::to_string(i + 1), 0}));
}

TEST_F(AchievementsTest, DeadCharacterGetsTermProgressAndARevealButNoRelease) {
  // With term_1 completed the increments begin at term_2, and the reveal goes to term_2 as the
  // first one still open. 30 steps count as 2 years.
  LoadList({"term_1"});
  SaveManager::data() = SaveData{};
  EndGame("dead", "middle", 30);
  AchievementsManager::CheckForEndAchievements();
  const std::vector<Report> expected{{Kind::Increment, "term_2", 2},
                                     {Kind::Increment, "term_3", 2},
                                     {Kind::Increment, "term_4", 2},
                                     {Kind::Reveal, "term_2", 0}};
  EXPECT_EQ(service().reports, expected);
  EXPECT_EQ(AchievementsManager::years(), 2);
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Incremented termAchievement,  term_2"));
}

TEST_F(AchievementsTest, ReleaseInACategoryProgressesItsAchievement) {
  LoadList();
  SaveManager::data() = SaveData{};
  EndGame("free", "hard", 42);
  AchievementsManager::CheckForEndAchievements();
  const auto& reports = service().reports;
  // Four term increments take places 0 to 3; the reveal, the release and the category follow in
  // that order.
  ASSERT_EQ(reports.size(), 7u);
  EXPECT_EQ(reports[4], (Report{Kind::Reveal, "term_1", 0}));
  EXPECT_EQ(reports[5], (Report{Kind::Increment, "on_free", 1}));
  EXPECT_EQ(reports[6], (Report{Kind::Progress, "free_hard", 100}));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Incremented onFreeCat,  free_hard"));
}

TEST_F(AchievementsTest, EndlessReleaseGetsOnlyTheOnFreeProgress) {
  LoadList({"term_1", "term_2", "term_3", "term_4"});
  SaveManager::data() = SaveData{};
  EndGame("free", "infinite", 24);
  AchievementsManager::CheckForEndAchievements();
  EXPECT_EQ(service().reports, (std::vector<Report>{{Kind::Increment, "on_free", 1}}))
      << "all term achievements completed: nothing revealed; no category achievement for the endless mode";
}

TEST_F(AchievementsTest, YearsAreSavedAndFailuresLogged) {
  SaveManager::data() = SaveData{};
  AchievementsManager::years() = 14;
  AchievementsManager::AddYears(1);
  EXPECT_EQ(SaveManager::data()->years, 15);
  AchievementsManager::OnAchievement(false);
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Achievement fail"));
}

}  // namespace
