// A run of the game of its own, for a test or a benchmark that starts the program more than once: each
// Restart ends the run in play (its state, its caches, its links) and starts another, linked as the
// program links it; files and preferences stay. Keep it alive while the state is read, and let it go
// after the engine whose objects reached it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Run.h"
#include "scenes/GameLinks.h"

class FreshRun {
 public:
  explicit FreshRun(std::uint64_t seed = 1) : seed_(seed) { Restart(); }

  void Restart() {
    run_.reset();
    Run::SetLinker(LinkGame);
    run_ = std::make_unique<Run>(seed_);
  }

 private:
  std::uint64_t seed_;
  std::unique_ptr<Run> run_;
};
