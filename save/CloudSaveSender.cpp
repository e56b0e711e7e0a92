/*
 * Writes saves to the cloud database one at a time and keeps at most one more waiting, the newest.
 * Send stores the write and starts it if none is on the way; Finished then clears the state,
 * starts the waiting write or sets a retry time, which Update checks. A stored mark outlives the
 * run until a write lands with nothing newer behind it. Drain is for quitting: it pumps HTTP
 * itself until the work ends or time runs out.
 */
#include "save/CloudSaveSender.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

namespace {

// A failure to store the mark is only logged, so that it cannot stop the save itself from being
// sent.
void MarkPending(const std::string& node) {
  try {
    Services::Prefs().SetString(CloudSaveSender::kPendingKey, node);
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot mark the cloud save as pending: ") + e.what());
  }
}

void ClearPending() {
  try {
    Services::Prefs().DeleteKey(CloudSaveSender::kPendingKey);
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot clear the pending cloud save: ") + e.what());
  }
}

// Cut to tenths, with a zero tenth left out: 1550 ms reads "1.5 s" and 2000 ms reads "2 s".
std::string Seconds(std::chrono::milliseconds limit) {
  const auto tenths = limit.count() / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

}  // namespace

// Seconds for timing retries; without an engine the steady clock serves.
double CloudSaveSender::Now() {
  if (const Engine* engine = Engine::TryCurrent()) return engine->realtimeSinceStartup();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CloudSaveSender::Send(std::shared_ptr<IDatabase> database, const std::string& node, std::string text) {
  if (!database) return;
  RunPart& part = Part();
  // Marked before the write starts: a process killed while it is on the way still sends it next time.
  MarkPending(node);
  part.node = node;
  // Replaces a write still waiting: only the newest save matters.
  part.waiting = Write{std::move(database), node, std::move(text)};
  // A new save does not sit out the pause of an earlier failure.
  part.retryAt.reset();
  if (!part.inFlight) StartNext();
}

void CloudSaveSender::StartNext() {
  RunPart& part = Part();
  if (part.inFlight || !part.waiting) return;
  part.inFlight = true;
  Write write = std::move(*part.waiting);
  // An optional that was moved from still holds a value, so without the reset an emptied write
  // would count as waiting.
  part.waiting.reset();
  // Kept until the write has ended: a failed one is retried with the same text unless a newer one came.
  auto kept = std::make_shared<Write>(std::move(write));
  kept->database->PostDataRaw(kept->node, kept->text).ContinueWith([kept](const Task<>& done) {
    RunPart& part = Part();
    if (done.IsFaulted() && !part.waiting) part.waiting = std::move(*kept);
    Finished(kept->node, done.IsFaulted() ? std::optional<std::string>(done.Error()) : std::nullopt);
  });
}

void CloudSaveSender::Finished(const std::string& node, const std::optional<std::string>& error) {
  RunPart& part = Part();
  // Cleared first, since StartNext does nothing while it is set.
  part.inFlight = false;
  if (error) {
    part.lastError = *error;
    // After a success the pause is 0, so the next failure is clamped up to the first retry time;
    // further ones double it up to the longest. Send leaves the pause as it is, so new saves do
    // not restart the count.
    part.retryPause = std::clamp(part.retryPause * 2, kFirstRetrySeconds, kLongestRetrySeconds);
    part.retryAt = Now() + part.retryPause;
    Log::Warning("The cloud save of " + node + " was not written (" + *error + "); retrying in " +
                 std::to_string(static_cast<int>(part.retryPause)) + " s");
    SetBehind(true);
    return;
  }
  part.lastError.clear();
  part.retryPause = 0;
  if (part.waiting) {
    // A newer save came while this one was on the way: it goes now, and the mark stays until it lands.
    StartNext();
    return;
  }
  ClearPending();
  SetBehind(false);
}

void CloudSaveSender::Update() {
  RunPart& part = Part();
  // Only a write with a retry time is started here; the others are started by Send or Finished.
  if (part.inFlight || !part.waiting || !part.retryAt || Now() < *part.retryAt) return;
  part.retryAt.reset();
  StartNext();
}

// Consults the stored mark once, on the first call. It raises no notification, so a listener has
// to read this as well as subscribe.
bool CloudSaveSender::Behind() {
  RunPart& part = Part();
  if (!part.inheritedChecked) {
    part.inheritedChecked = true;
    if (!part.behind && PendingFromEarlierRun()) part.behind = true;
  }
  return part.behind;
}

bool CloudSaveSender::PendingFromEarlierRun() { return Services::Prefs().HasKey(kPendingKey); }

bool CloudSaveSender::Busy() {
  const RunPart& part = Part();
  // A write sitting out its pause does not count, which lets Drain stop at a failure.
  return part.inFlight || (part.waiting && !part.retryAt);
}

void CloudSaveSender::SetBehind(bool behind) {
  RunPart& part = Part();
  // From now on the outcome of this run's writes decides, not the stored mark.
  part.inheritedChecked = true;
  if (part.behind == behind) return;
  part.behind = behind;
  part.behindChanged.Raise(behind);
}

// Blocks for up to `limit`; true means nothing is left to send.
bool CloudSaveSender::Drain(std::chrono::milliseconds limit) {
  RunPart& part = Part();
  // A write waiting out its pause goes at once: there is no later in this run.
  if (!part.inFlight && part.waiting && part.retryAt) {
    part.retryAt.reset();
    StartNext();
  }
  if (!part.inFlight && !part.waiting) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  IFramePump& http = Services::HttpPump();
  while (Busy()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds(0)) break;
    // Waits at most 50 ms at a time, or what is left if less, then lets answers in. A finished
    // write may start the waiting one, so one drain can send both.
    http.WaitForWork(std::min(left, std::chrono::milliseconds(50)));
    http.Pump();
  }
  if (!Busy() && !part.waiting) return true;
  const std::string& what = part.node;
  // Still busy means time ran out; otherwise the write failed and lastError holds the reason.
  if (Busy()) {
    Log::Warning("The cloud save of " + what + " was not sent before quitting: no answer within " + Seconds(limit) +
                 "; it is sent at the next start");
  } else {
    Log::Warning("The cloud save of " + what + " was not sent before quitting (" + part.lastError +
                 "); it is sent at the next start");
  }
  return false;
}
