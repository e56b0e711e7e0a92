// The game service's test double: the test sets who is signed in, whether sign-in works and the
// achievement list; every report is recorded in order. Answers come at once, or are held until the
// test releases them (to stand for completions that arrive later, on another thread).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameservice/IGameService.h"

class FakeGameService final : public IGameService {
 public:
  struct Report {
    enum class Kind { Increment, Progress, Reveal, Score };
    Kind kind;
    std::string id;
    double amount = 0;  // steps, progress or score

    bool operator==(const Report&) const = default;
  };

  bool signedIn = false;
  bool signInSucceeds = true;
  std::string serverAuthCode = "fake-server-auth-code";
  std::optional<std::vector<GameAchievement>> achievements;  // none: loading fails
  bool reportsSucceed = true;
  bool holdAnswers = false;  // answers wait for Release()

  int activations = 0;
  int signIns = 0;
  int loads = 0;
  std::vector<Report> reports;
  std::vector<GameServicePage::Kind> pagesShown;

  void Activate() override { ++activations; }
  bool IsAuthenticated() const override { return signedIn; }
  void Authenticate(Result done) override {
    ++signIns;
    Answer([this, done] {
      if (signInSucceeds) signedIn = true;
      if (done) done(signInSucceeds);
    });
  }
  std::string GetServerAuthCode() const override { return signedIn ? serverAuthCode : std::string(); }
  void LoadAchievements(std::function<void(std::optional<std::vector<GameAchievement>>)> done) override {
    ++loads;
    Answer([this, done] {
      if (done) done(achievements);
    });
  }
  void IncrementAchievement(const std::string& id, std::int32_t steps, Result done) override {
    Record({Report::Kind::Increment, id, static_cast<double>(steps)}, std::move(done));
  }
  void ReportProgress(const std::string& id, double progress, Result done) override {
    Record({Report::Kind::Progress, id, progress}, std::move(done));
  }
  void RevealAchievement(const std::string& id) override { reports.push_back({Report::Kind::Reveal, id, 0}); }
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Result done) override {
    Record({Report::Kind::Score, leaderboardId, static_cast<double>(score)}, std::move(done));
  }
  void ShowAchievementsUI() override { pagesShown.push_back(GameServicePage::Kind::Achievements); }
  void ShowLeaderboardUI(const std::string&) override { pagesShown.push_back(GameServicePage::Kind::Leaderboard); }

  // Runs every held answer, first held first.
  void Release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& answer : held) answer();
  }
  std::size_t held() const { return held_.size(); }

 private:
  void Record(Report report, Result done) {
    reports.push_back(std::move(report));
    Answer([this, done] {
      if (done) done(reportsSucceed);
    });
  }
  void Answer(std::function<void()> answer) {
    if (holdAnswers) {
      held_.push_back(std::move(answer));
    } else {
      answer();
    }
  }
  std::vector<std::function<void()>> held_;
};
