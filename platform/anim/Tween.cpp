/*
 * Changes values and makes calls over time. A new tween is launched into the TweenRunner of the
 * current engine, whose Update passes each active tween its elapsed time plus the frame's delta
 * through GotoTime. That checks the targets, waits out the delay, calls Begin once, then Apply,
 * and at the end the completion callback. A Sequence is itself such a tween: it takes over the
 * tweens added to it and drives them through the same GotoTime, with times counted from their
 * starts, while the runner leaves nested ones alone.
 */
#include "platform/anim/Tween.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace {

// Frame times are floats: a sum of them may fall a hair short of a tween's length.
constexpr double kEps = 1e-5;

class FloatTween final : public Tween {
 public:
  FloatTween(std::function<float()> getter, std::function<void(float)> setter, float to, float duration)
      : getter_(std::move(getter)), setter_(std::move(setter)), to_(to), duration_(std::max(0.0f, duration)) {}

 protected:
  float Length() const override { return duration_; }
  // Reads the starting value when the delay is over, not when the tween is made, so changes in
  // between count. Without a getter the setter gets the end value throughout.
  void Begin() override { from_ = getter_ ? getter_() : to_; }
  void Apply(double t) override {
    if (!setter_) return;
    const float f = duration_ > 0 ? static_cast<float>(t / duration_) : 1.0f;
    setter_(from_ + (to_ - from_) * Evaluate(ease_, f));
  }

 private:
  std::function<float()> getter_;
  std::function<void(float)> setter_;
  float from_ = 0;
  float to_;
  float duration_;
};

class CallTween final : public Tween {
 public:
  explicit CallTween(std::function<void()> callback) : callback_(std::move(callback)) {}

 protected:
  float Length() const override { return 0; }
  void Apply(double) override {
    if (fired_ || !callback_) return;
    // Set before the call: the tween does not count as completed yet, so a callback that completes
    // it through Kill would otherwise fire it again.
    fired_ = true;
    auto callback = callback_;
    callback();
  }

 private:
  std::function<void()> callback_;
  bool fired_ = false;
};

}  // namespace

// Drives every running tween from its Update. One per engine, on a hidden object kept across scene
// loads; it goes with its engine, and the tweens it still ran end with it, quietly.
class TweenRunner final : public Component {
 public:
  static TweenRunner* Get();
  static TweenRunner* Existing();

  void Add(std::shared_ptr<Tween> tween) { running_.push_back(std::move(tween)); }
  std::vector<std::shared_ptr<Tween>> Running() const {
    std::vector<std::shared_ptr<Tween>> out;
    for (const auto& t : running_) {
      if (t->IsActive() && !t->nested()) out.push_back(t);
    }
    return out;
  }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  Engine* engine_ = nullptr;
  std::vector<std::shared_ptr<Tween>> running_;
};

namespace {
TweenRunner* gRunner = nullptr;
}

TweenRunner* TweenRunner::Existing() {
  Engine* engine = Engine::TryCurrent();
  // A runner left from another engine does not count as existing, so Get makes a new one for the
  // current engine.
  return engine && gRunner && gRunner->engine_ == engine ? gRunner : nullptr;
}

TweenRunner* TweenRunner::Get() {
  if (TweenRunner* runner = Existing()) return runner;
  Engine* engine = Engine::TryCurrent();
  if (!engine) return nullptr;
  GameObject* object = GameObject::Create("[Tweens]");
  GameObject::DontDestroyOnLoad(object);
  gRunner = object->AddComponent<TweenRunner>();
  gRunner->engine_ = engine;
  return gRunner;
}

void TweenRunner::Update() {
  Engine& engine = Engine::Current();
  const long long frame = engine.frameCount();
  const auto snapshot = running_;  // callbacks may start more tweens
  for (const auto& tween : snapshot) {
    // The state is tested tween by tween, as an earlier one's callback may have killed a later
    // one. A tween made in this frame starts with the next, so it is not charged for time before
    // it was made.
    if (!tween->IsActive() || tween->nested() || tween->launchFrame_ == frame) continue;
    const double delta = tween->unscaled_ ? engine.unscaledDeltaTime() : engine.deltaTime();
    try {
      tween->GotoTime(tween->elapsed_ + delta);
    } catch (const std::exception& e) {
      Log::Error(fmt::format("Exception in a tween: {}", e.what()));
      tween->killed_ = true;
    } catch (...) {
      Log::Error("Exception in a tween: unknown exception");
      tween->killed_ = true;
    }
  }
  std::erase_if(running_, [](const auto& t) { return !t->IsActive() || t->nested(); });
}

void TweenRunner::OnDestroy() {
  // Another engine's runner may already have taken the place, and that one must stay.
  if (gRunner == this) gRunner = nullptr;
  for (const auto& tween : running_) tween->killed_ = true;
  running_.clear();
}

// ---- easing ----

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5, where both formulas give 0.5; 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
  }
  return t;
}

// ---- making ----

std::shared_ptr<Tween> Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                                 float duration) {
  auto tween = std::make_shared<FloatTween>(std::move(getter), std::move(setter), to, duration);
  Launch(tween);
  return tween;
}

std::shared_ptr<Tween> Tween::Fade(Graphic* graphic, float to, float duration) {
  auto tween = To([graphic] { return graphic->color.a; }, [graphic](float a) { graphic->SetAlpha(a); }, to, duration);
  // The lambdas hold the bare pointer. GotoTime tests the targets before it calls them, so a
  // destroyed graphic ends the tween and is not touched.
  tween->AddTarget(graphic);
  return tween;
}

std::shared_ptr<Tween> Tween::Fade(CanvasGroup* group, float to, float duration) {
  auto tween = To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, duration);
  tween->AddTarget(group);
  return tween;
}

std::shared_ptr<Tween> Tween::FadeVolume(AudioSource* source, float to, float duration) {
  auto tween = To([source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, to, duration);
  tween->AddTarget(source);
  return tween;
}

std::shared_ptr<Tween> Tween::DelayedCall(float delay, std::function<void()> callback) {
  auto tween = std::make_shared<CallTween>(std::move(callback));
  tween->SetDelay(delay);
  Launch(tween);
  return tween;
}

void Tween::Launch(const std::shared_ptr<Tween>& tween) {
  TweenRunner* runner = TweenRunner::Get();
  if (!runner) {
    Log::Warning("A tween was made with no engine running; it will not run");
    return;
  }
  tween->launchFrame_ = Engine::Current().frameCount();
  runner->Add(tween);
}

void Tween::AddTarget(const Object* object) {
  if (!object) {
    // A tween of nothing ends at its first frame, without its completion.
    Log::Warning("A tween was given no target");
    targets_.push_back(std::make_shared<ObjectHandle>());
    return;
  }
  targets_.push_back(object->Handle());
}

int Tween::KillTweensOf(const Object* target, bool complete) {
  TweenRunner* runner = TweenRunner::Existing();
  if (!runner || !target) return 0;
  int killed = 0;
  for (const auto& tween : runner->Running()) {
    // Tested again because completing one tween may end others in the list. A sequence holding a
    // tween of the target is killed whole and counts as one.
    if (tween->IsActive() && tween->Touches(target)) {
      tween->Kill(complete);
      ++killed;
    }
  }
  return killed;
}

int Tween::ActiveCount() {
  TweenRunner* runner = TweenRunner::Existing();
  return runner ? static_cast<int>(runner->Running().size()) : 0;
}

// ---- settings ----

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  // Read by the runner alone: a tween in a sequence runs on the sequence's clock, whatever its own
  // setting.
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::SetLink(const Object* object) {
  AddTarget(object);
  return *this;
}

// ---- control ----

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  // Completing jumps to Duration() through GotoTime, so it passes the same target check, Begin and
  // completion callback as a frame does. With a target gone it ends without applying a value.
  if (complete) GotoTime(std::max(elapsed_, static_cast<double>(Duration())));
  if (IsActive()) killed_ = true;
}

bool Tween::GotoTime(double seconds) {
  if (!IsActive()) return false;
  const auto keep = shared_from_this();  // a callback may drop the last other owner
  if (!TargetsAlive()) {
    killed_ = true;
    return false;
  }
  elapsed_ = std::max(elapsed_, seconds);
  const double local = elapsed_ - delay_;
  // With delay 0.5 and length 1, 0.4 elapsed gives local -0.1 and waits; 1.5 elapsed gives 1 and
  // is done.
  if (local + kEps < 0) return true;
  if (!begun_) {
    begun_ = true;
    Begin();
    if (!IsActive()) return false;
  }
  const double length = Length();
  const bool done = local + kEps >= length;
  // The last step applies exactly the length, so a long frame does not carry the value past its
  // end.
  Apply(done ? length : std::max(0.0, local));
  if (!IsActive()) return false;
  if (!done) return true;
  // Set before the callback, so that a kill from inside it does nothing and completion cannot run
  // twice.
  completed_ = true;
  if (onComplete_) {
    // The copy keeps the function alive if the callback sets a new OnComplete.
    auto callback = onComplete_;
    callback();
  }
  return false;
}

bool Tween::TargetsAlive() const {
  return std::all_of(targets_.begin(), targets_.end(), [](const auto& handle) { return handle->object != nullptr; });
}

bool Tween::Touches(const Object* target) const {
  for (const auto& handle : targets_) {
    const Object* object = handle->object;
    if (!object) continue;
    if (object == target) return true;
    // A component's tween also answers to its game object, but a tween of the game object does not
    // answer to its components.
    if (const auto* component = dynamic_cast<const Component*>(object);
        component && component->gameObject() == target) {
      return true;
    }
  }
  return false;
}

// ---- sequences ----

std::shared_ptr<Sequence> Sequence::Create() {
  std::shared_ptr<Sequence> sequence(new Sequence());
  // Launched while still empty; the runner skips the frame it was made in, which leaves the caller
  // time to fill it.
  Launch(sequence);
  return sequence;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  Add(length_, Item{0, tween, {}});
  return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
  // After Append of 1 second, AppendInterval(0.5) and Append of 2 seconds, the second tween starts
  // at 1.5 and the length is 3.5; a Join now starts at 1.5 too. An interval does not move
  // lastStart_.
  Add(lastStart_, Item{0, tween, {}});
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const std::shared_ptr<Tween>& tween) {
  Add(std::max(0.0f, atSeconds), Item{0, tween, {}});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  length_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  Add(length_, Item{0, nullptr, std::move(callback)});
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  Add(std::max(0.0f, atSeconds), Item{0, nullptr, std::move(callback)});
  return *this;
}

void Sequence::Add(float start, Item item) {
  if (item.tween) {
    Tween& tween = *item.tween;
    if (&tween == this || tween.owner_ || !tween.IsActive() || tween.begun_ || tween.elapsed_ > 0) {
      Log::Warning("A tween that runs, has ended or sits in a sequence cannot be added to a sequence");
      return;
    }
    tween.owner_ = this;
    // The duration is read once, here, so whatever changes it must be set before the tween is
    // added. The maximum keeps a short inserted tween from shortening the sequence.
    length_ = std::max(length_, start + tween.Duration());
  } else if (item.callback) {
    length_ = std::max(length_, start);
  } else {
    Log::Warning("An empty item cannot be added to a sequence");
    return;
  }
  item.start = start;
  lastStart_ = start;
  // Apply stops at the first item not yet due, so the list must stay sorted; equal starts keep the
  // order added.
  auto at = std::upper_bound(items_.begin(), items_.end(), start,
                             [](float s, const Item& existing) { return s < existing.start; });
  items_.insert(at, std::move(item));
}

void Sequence::Apply(double t) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].start > t + kEps) break;
    if (items_[i].done) continue;
    if (items_[i].callback) {
      // Marked before the call, so a callback that completes the sequence does not run itself
      // again.
      items_[i].done = true;
      auto callback = items_[i].callback;
      callback();
    } else {
      const auto tween = items_[i].tween;
      const bool running = tween->GotoTime(t - items_[i].start);
      // A callback inside GotoTime may have inserted an item and shifted this one. It then stays
      // unmarked until a later Apply, where GotoTime returns false for the ended tween.
      if (!running && i < items_.size() && items_[i].tween == tween) items_[i].done = true;
    }
    if (!IsActive()) return;
    if (!TargetsAlive()) {
      killed_ = true;
      return;
    }
  }
}

bool Sequence::TargetsAlive() const {
  if (!Tween::TargetsAlive()) return false;
  // One lost target ends the whole sequence, and tweens that are already done still count.
  return std::all_of(items_.begin(), items_.end(),
                     [](const Item& item) { return !item.tween || item.tween->TargetsAlive(); });
}

bool Sequence::Touches(const Object* target) const {
  if (Tween::Touches(target)) return true;
  return std::any_of(items_.begin(), items_.end(),
                     [target](const Item& item) { return item.tween && item.tween->Touches(target); });
}
