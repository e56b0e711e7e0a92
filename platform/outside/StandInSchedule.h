// The timetable of a stand-in for an outside service: what it will answer, and when, in the frame loop's
// real time (the virtual clock's in tests and headless runs, so a run replays alike). The frame loop pumps
// it; each answer that falls due runs on the stand-in's answer thread, as the real service's would.
#pragma once

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/engine/FramePump.h"
#include "platform/outside/AnswerThread.h"

class StandInSchedule final : public IFramePump {
 public:
  // Seconds since the frame loop started (0 without one).
  static double Now();

  // `answer` runs on the answer thread once `seconds` have passed, at the start of a frame. Callable from
  // any thread; answers due in the same frame run in the order they were scheduled.
  void After(double seconds, std::function<void()> answer);
  // `work` runs on the main thread at the start of a frame once `seconds` have passed (the stand-in's own
  // bookkeeping, such as its ledger).
  void OnMainAfter(double seconds, std::function<void()> work);
  // Forgets everything not yet run.
  void Clear();
  bool Empty() const;

  const AnswerThread& answers() const { return answers_; }

  void Pump() override;
  // The stand-ins answer on the frame loop's time: nothing outside is waited for.
  bool HasPendingWork() const override { return false; }
  void WaitForWork(std::chrono::milliseconds) override {}

 private:
  struct Entry {
    double due = 0;
    bool onAnswerThread = true;
    std::function<void()> run;
  };

  static constexpr double kNothingDue = std::numeric_limits<double>::infinity();

  void Add(double seconds, bool onAnswerThread, std::function<void()> run);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  // The earliest due time among the entries, written under the lock.
  std::atomic<double> firstDue_ = kNothingDue;
  AnswerThread answers_;
};
