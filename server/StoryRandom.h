// The story's random numbers: a small generator whose seed is the server seed mixed with what the
// request is about (the player, his step, the event, the answer), so that the same seed and the
// same choices replay the same game, and a retried request gets the same answer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

class StoryRandom {
 public:
  StoryRandom(std::uint64_t seed, std::initializer_list<std::uint64_t> keys) : state_(Mix(seed)) {
    for (std::uint64_t key : keys) state_ = Mix(state_ ^ Mix(key + 0x9e3779b97f4a7c15ull));
  }

  static std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    return hash;
  }

  std::uint64_t Next() {
    state_ += 0x9e3779b97f4a7c15ull;
    return Mix(state_);
  }
  // 0 .. n-1; n must be above 0.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  // min .. max inclusive.
  int Between(int min, int max) {
    if (max <= min) return min;
    return min + static_cast<int>(Below(static_cast<std::uint64_t>(max - min) + 1));
  }
  bool Percent(int chance) { return static_cast<int>(Below(100)) < chance; }

 private:
  static std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};
