/*
 * Plays games from start to end with random but repeatable choices and turns the counts into a
 * JSON report. Each game goes through NewCharacter, then repeats Move, a choice among the offered
 * variants and Select, until the state is no longer alive, the step limit is reached or the rules
 * return a fault. Counters shared by all the games gather along the way, and the report is built
 * from them once the last game is over.
 */
#include "server/Simulation.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>

#include "server/Content.h"
#include "server/StoryRandom.h"
#include "server/StoryRules.h"
#include "story/rules/Conditions.h"

namespace {

// Takes a copy, so sorting leaves the caller's list as it was. With an even count the median is
// the upper of the two middle values: 1, 2, 3, 10 gives index 2, so 3, and a mean of 4. The empty
// case is answered first because the mean would divide by zero.
nlohmann::json Spread(std::vector<int> values) {
  if (values.empty()) return {{"min", 0}, {"mean", 0}, {"median", 0}, {"max", 0}};
  std::sort(values.begin(), values.end());
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  return {{"min", values.front()},
          {"mean", std::round(mean * 10) / 10},
          {"median", values[values.size() / 2]},
          {"max", values.back()}};
}

}  // namespace

SimulationSummary Simulate(const Content& content, const SimulationOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  // The callable yields 0 at each call, so nothing the rules take from it can differ between runs.
  StoryRules rules(content, options.seed, [] { return std::int64_t{0}; });
  SimulationSummary summary;
  std::vector<int> months, events, money, karma, maxRank;
  std::map<std::int64_t, int> eventCounts;
  std::map<std::string, int> outcomeCounts;
  std::map<std::string, int> faultTexts;
  int boosts = 0, chains = 0, cellmates = 0, quests = 0, shops = 0, yearly = 0;

  for (int game = 0; game < options.games; ++game) {
    State state;
    // All games start from the same category, so one refused start ends the whole run instead of
    // one game. The report is still made from the games counted before it.
    if (auto fault = rules.NewCharacter(options.category, fmt::format("sim-{}", game), 0, state)) {
      summary.faults++;
      faultTexts[fault->message]++;
      break;
    }
    // The choices have a generator of their own, keyed by the game's number, so the choices of one
    // game do not depend on how many numbers the games before it drew.
    StoryRandom chooser(options.seed, {StoryRandom::Hash("simulate"), static_cast<std::uint64_t>(game)});
    bool stopped = false;
    while (state.status == "alive" && state.step < options.maxSteps) {
      const EventDef* event = nullptr;
      if (auto fault = rules.Move(state, event)) {
        summary.faults++;
        faultTexts[fault->message]++;
        stopped = true;
        break;
      }
      eventCounts[event->event.id]++;
      std::vector<const StoryVariant*> offered;
      for (const auto& variant : *event->event.variants) {
        // A cost equal to the money held is still affordable: 50 against 50 is offered.
        if (Rules::IsOffered(state, variant.conditions) && variant.variantCost <= state.money) {
          offered.push_back(&variant);
        }
      }
      // Must come before the draw below, where Below(0) would divide by zero.
      if (offered.empty()) {
        summary.faults++;
        faultTexts["no variant offered for event " + std::to_string(event->event.id)]++;
        stopped = true;
        break;
      }
      const StoryVariant& chosen = *offered[chooser.Below(offered.size())];
      // The percentage is drawn last, so a number is used up only when a boost is possible. Moving
      // it forward would change the games a seed gives.
      const bool useKarma = chosen.karmaCost > 0 && state.karma >= chosen.karmaCost && chooser.Percent(50);
      boosts += useKarma ? 1 : 0;
      SelectVariantData data;
      // The state is moved into Select and must not be read again until it is refilled from
      // data.state at the end of the loop. After a fault it stays moved-from, which is why stopped
      // skips the statistics.
      if (auto fault = rules.Select(std::move(state), chosen.id, useKarma, data)) {
        summary.faults++;
        faultTexts[fault->message]++;
        stopped = true;
        break;
      }
      // Keys look like "17_s" or "17_f"; the search for unreached outcomes below builds the same
      // form.
      outcomeCounts[std::to_string(chosen.id) + (data.isSuccess ? "_s" : "_f")]++;
      chains += data.state->nextEvents && !data.state->nextEvents->empty() ? 1 : 0;
      cellmates += data.newCellmate ? 1 : 0;
      quests += static_cast<int>(data.complitedQuests->size());
      shops += data.shopUpdated ? 1 : 0;
      yearly += static_cast<int>(data.yearlyRewardItems->size());
      state = std::move(*data.state);
    }
    // A game cut short by a fault adds nothing to the games count or the spreads, though the
    // events it fired stay in eventCounts.
    if (stopped) continue;
    summary.games++;
    if (state.status == "free") summary.released++;
    if (state.status == "dead") summary.died++;
    if (state.status == "alive") summary.unfinished++;
    months.push_back(state.termCounter);
    events.push_back(state.step);
    money.push_back(state.money);
    karma.push_back(state.karma);
    maxRank.push_back(state.maxRank);
  }

  nlohmann::json report;
  report["category"] = options.category;
  report["seed"] = options.seed;
  report["games"] = summary.games;
  report["released"] = summary.released;
  report["died"] = summary.died;
  report["unfinished"] = summary.unfinished;
  report["faults"] = summary.faults;
  report["monthsServed"] = Spread(months);
  report["eventsPerGame"] = Spread(events);
  report["moneyAtEnd"] = Spread(money);
  report["karmaAtEnd"] = Spread(karma);
  report["maxRank"] = Spread(maxRank);
  report["perGame"] = {{"luckBoosts", summary.games ? boosts / static_cast<double>(summary.games) : 0},
                       {"chainedAnswers", summary.games ? chains / static_cast<double>(summary.games) : 0},
                       {"newCellmates", summary.games ? cellmates / static_cast<double>(summary.games) : 0},
                       {"questsCompleted", summary.games ? quests / static_cast<double>(summary.games) : 0},
                       {"shopRestocks", summary.games ? shops / static_cast<double>(summary.games) : 0},
                       {"yearlyRewards", summary.games ? yearly / static_cast<double>(summary.games) : 0}};
  nlohmann::json eventsFired = nlohmann::json::object();
  for (const auto& [id, count] : eventCounts) eventsFired[std::to_string(id)] = count;
  report["eventsFired"] = eventsFired;
  report["outcomesFired"] = outcomeCounts;
  // What a category never reached: events of that category and outcomes that never fired.
  const int categoryIndex = Content::CategoryIndex(options.category);
  nlohmann::json neverEvents = nlohmann::json::array(), neverOutcomes = nlohmann::json::array();
  for (const auto& def : content.events) {
    // A negative index, for a category not found, turns the filter off and checks all events.
    // Otherwise index 2 tests bit 4 of the mask, and chain-only events are kept whatever their
    // mask.
    if (categoryIndex >= 0 && !(def.categoryMask & (1u << categoryIndex)) && !def.chainOnly) continue;
    if (!eventCounts.contains(def.event.id)) neverEvents.push_back(def.event.id);
    for (std::size_t i = 0; i < def.event.variants->size(); ++i) {
      const auto& variant = (*def.event.variants)[i];
      // A variant with a chance of 100 and no depStat is not expected to fail, so its "_f" key is
      // left out of the unreached list.
      const bool distinctFailure = variant.chance < 100 || variant.depStat != "none";
      for (const char* suffix : {"_s", "_f"}) {
        if (std::string_view(suffix) == "_f" && !distinctFailure) continue;
        const std::string key = std::to_string(variant.id) + suffix;
        if (!outcomeCounts.contains(key)) neverOutcomes.push_back(key);
      }
    }
  }
  report["neverReached"] = {{"events", neverEvents}, {"outcomes", neverOutcomes}};
  report["faultMessages"] = faultTexts;
  // Measured time, so it varies from run to run even with the same seed.
  report["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  summary.json = report.dump(2);
  return summary;
}
