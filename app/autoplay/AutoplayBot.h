// The headless player: every little while it looks at the controls a player could use and presses
// one as a player would (forward, an offered variant, pay or decline the luck boost, continue, the
// prize, the end page's new life, start in the menu) and runs a player's errands between turns (Errands), until it has
// played its turns. It keeps the figures of the run for the summary that `morvane --headless --autoplay N` prints.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay/Errands.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/EventSystem.h"

class AutoplayBot : public Component {
 public:
  COMPONENT_CLONE(AutoplayBot)

  struct Game {
    std::string category;
    std::string status;
    std::int32_t months = 0;
    std::int32_t steps = 0;
    Errands::Counts errands;  // purchases, removals and letters of the game
  };

  int targetTurns = 0;
  std::uint64_t seed = 1;
  float thinkSeconds = 0.3f;      // simulated seconds between two presses
  float wedgedAfterSeconds = 60;  // simulated seconds without a turn that count as wedged

  int turns() const { return turns_; }
  const std::vector<Game>& games() const { return games_; }
  bool done() const { return turns_ >= targetTurns; }
  bool wedged() const { return wedged_; }
  // The names of the controls pressed, in order (for tests and when the bot wedges).
  const std::vector<std::string>& pressed() const { return pressed_; }

  // One JSON object: turns, games, final_state, prizes and packs (the run's videos watched for a prize
  // and packs bought), errors, simulated_seconds, wall_seconds.
  std::string Summary(const std::vector<std::string>& errors) const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Observe();
  void Press();
  // In the menu: pages to the open tab drawn for the next game and starts it. False when the menu's
  // tabs are not on screen.
  bool ChooseCategory();
  // What a player reads must be whole: a text still holding "{" missed its argument or its template.
  void ReadTexts();
  void Tap(const EventSystem::Control& control);

  std::mt19937_64 random_;
  Errands errands_{1};
  double nextThink_ = 0;
  double lastProgress_ = 0;
  std::int32_t lastStep_ = -1;
  std::string lastStatus_;
  int turns_ = 0;
  bool wedged_ = false;
  std::vector<Game> games_;
  std::vector<std::string> pressed_;
  int nextTab_ = -1;               // the menu's tab drawn for the next game
  int playing_ = -1;               // the tab the game in play was started from; none for a saved game
  std::array<int, 4> tabTurns_{};  // turns played in games started from each tab
  std::set<std::string> unfilled_;
  std::chrono::steady_clock::time_point wallStart_;
};
