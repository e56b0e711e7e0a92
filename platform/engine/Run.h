// One run of the game: what its managers keep from scene to scene (the state in play, the save, the
// loading, the language, the caches, the single instances), and the generator that every random choice
// of the run draws from. Each manager keeps its state in a part of the run, made on first use and
// destroyed with the run, last made first; so the run that creates a Run and destroys it starts and ends
// everything at once, and two runs in one process never see each other's state.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

class Run {
 public:
  // The generator is seeded with `seed` (the --seed of the command line), so a seed replays the run's
  // random choices. The new run is the current one until it is destroyed.
  explicit Run(std::uint64_t seed);
  // A run seeded from the system's random source.
  Run();
  // A seed from the system's random source.
  static std::uint64_t FreshSeed();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The run in play: the one created last that still lives. Code that runs outside any run (a tool, a
  // test of one class) gets a run of the process's own, made on first use.
  static Run& Current();

  // How each new run links the folders of the game before anything else reaches it; set once by the
  // program (its linking of the game's folders), unset by default.
  static void SetLinker(std::function<void()> linker);

  // The run's part of type T, default-constructed on first use. Safe from any thread.
  template <class T>
  T& Get() {
    const std::size_t index = IndexOf<T>();
    if (Part* part = parts_[index].load(std::memory_order_acquire)) return static_cast<Holder<T>*>(part)->value;
    return static_cast<Holder<T>*>(Make(index, [] { return std::unique_ptr<Part>(new Holder<T>()); }))->value;
  }

  // Draws every random choice of the run (main thread only).
  std::mt19937_64& Random() { return random_; }
  std::uint64_t seed() const { return seed_; }

 private:
  struct Part {
    virtual ~Part() = default;
  };
  template <class T>
  struct Holder final : Part {
    T value{};
  };
  static constexpr std::size_t kMaxParts = 96;

  static std::size_t NextIndex();
  template <class T>
  static std::size_t IndexOf() {
    static const std::size_t index = NextIndex();
    return index;
  }
  Part* Make(std::size_t index, std::unique_ptr<Part> (*make)());
  void Link();

  std::array<std::atomic<Part*>, kMaxParts> parts_{};
  std::vector<std::size_t> made_;  // in the order made
  std::recursive_mutex mutex_;
  std::uint64_t seed_;
  std::mt19937_64 random_;
  Run* previous_ = nullptr;
};
