#include <benchmark/benchmark.h>

#include <random>

#include "ostrel/Pathfinding.h"

// A route across a 512 x 512 walk map with a quarter of its cells blocked at random (the corners kept
// open), corner to corner.
static void BM_PathfindingAcross512(benchmark::State& state) {
  std::mt19937 random(512);
  std::bernoulli_distribution blocked(0.25);
  Ostrel::Grid<bool> walk(
      512, 512, [&](Ostrel::Grid<bool>&, int, int) { return !blocked(random); }, 1.0f);
  walk.SetValue(0, 0, true);
  walk.SetValue(511, 511, true);
  Ostrel::Pathfinding finder(walk);
  std::size_t nodes = 0;
  for (auto _ : state) {
    auto route = finder.FindPath(0, 0, 511, 511);
    nodes = route ? route->size() : 0;
    benchmark::DoNotOptimize(route);
  }
  state.counters["route_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_PathfindingAcross512)->Unit(benchmark::kMillisecond);
