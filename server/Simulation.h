// Whole games played through the story rules, choosing among the variants a player would be
// offered at random, with statistics for content authors: how games end, how long they last, the
// money and karma at the end, how often each event and outcome fired, and what was never reached.
#pragma once

#include <cstdint>
#include <string>

class Content;

struct SimulationOptions {
  int games = 100;
  std::string category = "lite";
  std::uint64_t seed = 1;
  int maxSteps = 3000;  // a game still running after this many events counts as unfinished
};

struct SimulationSummary {
  int games = 0;
  int released = 0;
  int died = 0;
  int unfinished = 0;
  int faults = 0;    // requests the rules refused: always a content or rule fault
  std::string json;  // the whole report
};

SimulationSummary Simulate(const Content& content, const SimulationOptions& options);
