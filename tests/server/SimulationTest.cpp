// Whole simulated games: the content plays to an end in every mode, and lite sentences mostly end
// in release.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/Content.h"
#include "server/Simulation.h"
#include "server/StaticRoutes.h"

namespace {

TEST(Simulation, EveryModePlaysWithoutFaultsAndLiteMostlyEndsInRelease) {
  // Loads the project's own folder rather than a test copy, so no fixture events affect the
  // counts.
  Result<Content> content = Content::Load(std::string(MORVANE_CONTENT_DIR) + "/story");
  ASSERT_TRUE(content) << content.Error();
  for (const char* category : {"lite", "middle", "hard", "infinite"}) {
    SCOPED_TRACE(category);
    SimulationOptions options;
    // Lite is the only category whose share of releases is measured, so it gets the larger sample.
    // With 300 games the bound below is 300 * 3 / 4 = 225, and at least 226 must end in release.
    options.games = std::string_view(category) == "lite" ? 300 : 40;
    options.category = category;
    options.seed = 9;
    options.maxSteps = 400;
    const SimulationSummary summary = Simulate(*content, options);
    EXPECT_EQ(summary.faults, 0) << summary.json;
    EXPECT_EQ(summary.games, options.games);
    if (std::string_view(category) == "lite") {
      // The other categories may leave games unfinished at the step limit without failing here.
      EXPECT_EQ(summary.unfinished, 0);
      EXPECT_GT(summary.released, summary.games * 3 / 4) << summary.json;
      EXPECT_GT(summary.died, 0) << "death is possible";
    }
    if (std::string_view(category) == "infinite") {
      EXPECT_EQ(summary.released, 0);
    }
    const auto report = nlohmann::json::parse(summary.json);
    EXPECT_TRUE(report.contains("neverReached") && report.contains("eventsFired") && report.contains("monthsServed"));
  }
}

TEST(WorldTime, LondonFollowsSummerTime) {
  struct Case {
    std::int64_t unixSeconds;
    const char* datetime;
  };
  // The datetime is local time with its offset: 1751371200 is 12:00 UTC and must read 13:00
  // +01:00. One second separates the third and fourth cases, yet the clock jumps from 00:59:59 to
  // 02:00:00.
  for (const Case& c :
       {Case{1735689600, "2025-01-01T00:00:00.000000+00:00"}, Case{1751371200, "2025-07-01T13:00:00.000000+01:00"},
        Case{1743296399, "2025-03-30T00:59:59.000000+00:00"},     // just before the change
        Case{1743296400, "2025-03-30T02:00:00.000000+01:00"},     // 01:00 UTC on the last Sunday
        Case{1761440400, "2025-10-26T01:00:00.000000+00:00"}}) {  // back at 01:00 UTC
    // LondonTime takes microseconds, hence the factor of a million.
    const std::string answer = StaticRoutes::LondonTime(c.unixSeconds * 1'000'000);
    EXPECT_NE(answer.find(std::string("\"datetime\":\"") + c.datetime + "\""), std::string::npos) << answer;
  }
}

}  // namespace
