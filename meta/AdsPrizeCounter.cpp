#include "meta/AdsPrizeCounter.h"

#include <charconv>

#include "analytics/EventsTrackingManager.h"
#include "meta/AdsManager.h"
#include "ostrel/Clock.h"
#include "ostrel/MainThreadInvoker.h"
#include "ostrel/TickingMachine.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"
#include "save/SaveManager.h"
#include "story/state/DataManager.h"

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// The stored moment, or 0 (long ago) when it does not read as a moment of the calendar.
std::int64_t ReadTicks(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  if (value < DateTimeTicks::kMinValue || value > DateTimeTicks::kMaxValue) return 0;
  return value;
}

}  // namespace

void AdsPrizeCounter::RemapReferences(const ObjectRemap& remap) {
  remap.Map(text);
  remap.Map(button);
  remap.Map(buttonBlock);
}

std::string AdsPrizeCounter::RemainKey() const { return std::string("Remain") + BoolText(isKarma); }
std::string AdsPrizeCounter::LastActualizedKey() const { return std::string("lastActualized") + BoolText(isKarma); }

void AdsPrizeCounter::OnEnable() { StartCounter(); }
void AdsPrizeCounter::OnDisable() { StopCounter(); }

void AdsPrizeCounter::OnApplicationPause(bool paused) {
  if (!isActiveAndEnabled()) return;
  if (paused) {
    StopCounter();
  } else {
    StartCounter();
  }
}

void AdsPrizeCounter::StartCounter() {
  // A resume without a pause before it starts a running counter again: one subscription still, so the
  // countdown keeps to a second a tick.
  if (!tick_.Active()) tick_ = Subscription(Ostrel::TickingMachine::EveryTick, [this] { OnTick(); });
  const IPrefs& prefs = Services::Prefs();
  const std::int64_t last = ReadTicks(prefs.GetString(LastActualizedKey(), "0"));
  const std::int64_t remain = prefs.GetInt(RemainKey(), 0);
  const std::int64_t elapsed = (Services::App().LocalNow() - last) / DateTimeTicks::kTicksPerSecond;
  const std::int64_t left = remain - elapsed;
  secondsRemain = left < 0 || left > COOLDOWN_SECONDS ? 0 : static_cast<int>(left);
  OnTick();
}

void AdsPrizeCounter::StopCounter() {
  tick_.Reset();
  IPrefs& prefs = Services::Prefs();
  prefs.SetInt(RemainKey(), secondsRemain);
  prefs.SetString(LastActualizedKey(), std::to_string(Services::App().LocalNow()));
}

void AdsPrizeCounter::OnTick() {
  if (secondsRemain <= 0) {
    if (button) button->interactable = true;
    if (buttonBlock) buttonBlock->SetActive(false);
    return;
  }
  if (buttonBlock) buttonBlock->SetActive(true);
  if (button) button->interactable = false;
  --secondsRemain;
  if (text) text->text = Ostrel::Clock::SecondsToText(secondsRemain);
}

void AdsPrizeCounter::ShowAdForPrize() {
  // The cover takes a locked button's taps; a call that comes around it is not paid either.
  if (secondsRemain > 0) {
    Log::Debug(std::string("Prize ") + (isKarma ? "Karma" : "Coins") + " is locked: the request does nothing");
    return;
  }
  const Ref<AdsPrizeCounter> self(this);
  AdsManager::ShowAd(isKarma ? AdsManager::AdPlace::Karma : AdsManager::AdPlace::Coins, [self] {
    MainThreadInvoker::InvokeInMainThread([self] {
      if (self) self->ResetTime();
    });
  });
}

void AdsPrizeCounter::ResetTime() {
  secondsRemain = COOLDOWN_SECONDS;
  if (isKarma) {
    DataManager::Karma(DataManager::Karma() + amount);
    SaveManager::ReportDelta(amount, 0);
    EventsTrackingManager::SendEvent("Watched_Ad_For_Karma");
  } else {
    DataManager::Money(DataManager::Money() + amount);
    SaveManager::ReportDelta(0, amount);
    EventsTrackingManager::SendEvent("Watched_Ad_For_Money");
  }
  // Locked at once: a second tap before the next tick would be paid again.
  if (button) button->interactable = false;
  if (buttonBlock) buttonBlock->SetActive(true);
  if (text) text->text = Ostrel::Clock::SecondsToText(secondsRemain);
}
