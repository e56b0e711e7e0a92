#include "platform/engine/Run.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log/Log.h"

namespace {

std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Run*>& Live() {
  static std::vector<Run*> live;
  return live;
}
std::atomic<Run*> current{nullptr};
std::function<void()>& Linker() {
  static std::function<void()> linker;
  return linker;
}

}  // namespace

Run::Run(std::uint64_t seed) : seed_(seed), random_(seed) {
  {
    const std::lock_guard lock(LiveMutex());
    Live().push_back(this);
    current.store(this, std::memory_order_release);
  }
  Link();
}

Run::Run() : Run(FreshSeed()) {}

std::uint64_t Run::FreshSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

Run::~Run() {
  // Last made first: a part may still reach the parts made before it as it goes. A part that is made
  // again meanwhile goes too.
  while (true) {
    std::unique_ptr<Part> part;
    {
      const std::lock_guard lock(mutex_);
      if (made_.empty()) break;
      const std::size_t index = made_.back();
      made_.pop_back();
      part.reset(parts_[index].exchange(nullptr, std::memory_order_acq_rel));
    }
    part.reset();
  }
  const std::lock_guard lock(LiveMutex());
  std::erase(Live(), this);
  current.store(Live().empty() ? nullptr : Live().back(), std::memory_order_release);
}

Run& Run::Current() {
  if (Run* run = current.load(std::memory_order_acquire)) return *run;
  // Made once and kept to the end of the process: code outside any run still finds its parts.
  static Run* const processRun = new Run();
  Run* run = current.load(std::memory_order_acquire);
  return run ? *run : *processRun;
}

void Run::SetLinker(std::function<void()> linker) { Linker() = std::move(linker); }

void Run::Link() {
  if (const std::function<void()>& link = Linker()) link();
}

std::size_t Run::NextIndex() {
  static std::atomic<std::size_t> next{0};
  const std::size_t index = next.fetch_add(1);
  if (index >= kMaxParts) {
    Log::Error("A run has more kinds of parts than it can hold; raise Run::kMaxParts");
    std::abort();
  }
  return index;
}

Run::Part* Run::Make(std::size_t index, std::unique_ptr<Part> (*make)()) {
  const std::lock_guard lock(mutex_);
  if (Part* part = parts_[index].load(std::memory_order_acquire)) return part;
  // Made under the lock, which the part's own construction may take again for the parts it reaches.
  std::unique_ptr<Part> made = make();
  Part* part = made.release();
  made_.push_back(index);
  parts_[index].store(part, std::memory_order_release);
  return part;
}
