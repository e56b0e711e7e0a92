// Carries the save text to the user's cloud node and makes sure none is lost on the way: one write at a
// time (a later save waits for the one in flight, so an older text never lands over a newer one), a failed
// write kept as pending and retried with a growing pause, the pending mark kept in the preferences so the
// next start sends the save again, and a drain that lets the last write finish before the program ends.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"
#include "save/IDatabase.h"

class CloudSaveSender {
 public:
  // The preference that names the node whose cloud copy is behind the device's save.
  static constexpr const char* kPendingKey = "cloudSavePending";
  static constexpr double kFirstRetrySeconds = 2;
  static constexpr double kLongestRetrySeconds = 60;

  // Sends `text` to `node` on `database`, now or once the write in flight has ended; it replaces any text
  // still waiting.
  static void Send(std::shared_ptr<IDatabase> database, const std::string& node, std::string text);
  // Retries a failed write once its pause is over; called every frame (AutoSave).
  static void Update();

  // True from a failed write until a write succeeds again, and from the start of a run that inherits a
  // pending write until it has been sent.
  static bool Behind();
  static Notification<bool>& BehindChanged() { return Part().behindChanged; }
  // Whether the last run left a write unsent: the loading sequence then sends the save it picks.
  static bool PendingFromEarlierRun();
  // A write is in flight or waiting for its turn.
  static bool Busy();

  // Before the program ends: advances the HTTP client (no frames run any more) until no write is in flight
  // or waiting, for at most `limit`. False, with a log line naming the node, when the save is not sent; it
  // stays pending for the next start.
  static bool Drain(std::chrono::milliseconds limit);

 private:
  struct Write {
    std::shared_ptr<IDatabase> database;
    std::string node;
    std::string text;
  };
  struct RunPart {
    std::optional<Write> waiting;  // the latest text not yet sent
    bool inFlight = false;
    bool behind = false;
    bool inheritedChecked = false;
    std::string node;  // of the latest save sent
    std::string lastError;
    double retryPause = 0;
    std::optional<double> retryAt;  // realtime seconds
    Notification<bool> behindChanged;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }

  static void StartNext();
  static void Finished(const std::string& node, const std::optional<std::string>& error);
  static void SetBehind(bool behind);
  static double Now();
};
