// Values that change over time on the engine's frame: fades of a graphic's or a group's alpha and
// of an audio source's volume, any float through a getter and a setter, and sequences of them with
// pauses and callbacks. A tween starts by itself on the frame after it was made, takes its start
// value when it begins, and ends quietly (no completion callback) when a target it changes is
// destroyed. Tweens on one target run side by side: a new one does not cancel the others.
// A hidden runner object, kept across scene loads, drives them; it is made on first use.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"

class AudioSource;
class CanvasGroup;
class Graphic;
class Sequence;
class TweenRunner;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

// The eased fraction for t in 0..1.
float Evaluate(Ease ease, float t);

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- making ----
  // A float through a getter and a setter; tie it to the object it changes with SetLink.
  static std::shared_ptr<Tween> To(std::function<float()> getter, std::function<void(float)> setter, float to,
                                   float duration);
  // Alpha of an image or a text (the colour's other channels stay).
  static std::shared_ptr<Tween> Fade(Graphic* graphic, float to, float duration);
  static std::shared_ptr<Tween> Fade(CanvasGroup* group, float to, float duration);
  static std::shared_ptr<Tween> FadeVolume(AudioSource* source, float to, float duration);
  // Runs `callback` after `delay` seconds.
  static std::shared_ptr<Tween> DelayedCall(float delay, std::function<void()> callback);

  // Kills every running tween and sequence that changes `target` (or a component of it, for a game
  // object) or is linked to it; with `complete`, they first jump to their end. Returns how many.
  static int KillTweensOf(const Object* target, bool complete = false);
  // Running tweens and sequences (not those inside sequences).
  static int ActiveCount();

  // ---- settings (chainable) ----
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // Unscaled time: runs on while the time scale is 0. Inside a sequence the sequence decides.
  Tween& SetUnscaledTime(bool unscaled = true);
  Tween& OnComplete(std::function<void()> callback);
  // Ends the tween quietly when `object` is destroyed.
  Tween& SetLink(const Object* object);

  // ---- control ----
  // Stops it; with `complete`, first jumps to the end (values and callbacks).
  void Kill(bool complete = false);
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsComplete() const { return completed_; }
  // Length including the delay.
  float Duration() const { return delay_ + Length(); }
  float Elapsed() const { return static_cast<float>(elapsed_); }

  // Moves the tween to `seconds` since its start (never backwards); false once it has ended. The
  // runner calls it; tests may too.
  bool GotoTime(double seconds);
  bool unscaledTime() const { return unscaled_; }
  bool nested() const { return owner_ != nullptr; }

 protected:
  Tween() = default;
  // Own length without the delay.
  virtual float Length() const = 0;
  // Called once when the tween's own time first starts (after the delay).
  virtual void Begin() {}
  // Applies local time t in [0, Length()].
  virtual void Apply(double t) = 0;
  // Whether every target is still alive.
  virtual bool TargetsAlive() const;
  virtual bool Touches(const Object* target) const;
  // Hands a new tween to the runner.
  static void Launch(const std::shared_ptr<Tween>& tween);
  void AddTarget(const Object* object);

  std::vector<std::shared_ptr<ObjectHandle>> targets_;
  Ease ease_ = Ease::Linear;

 private:
  friend class Sequence;
  friend class TweenRunner;

  float delay_ = 0;
  double elapsed_ = 0;
  long long launchFrame_ = -1;
  bool unscaled_ = false;
  bool begun_ = false;
  bool killed_ = false;
  bool completed_ = false;
  Sequence* owner_ = nullptr;
  std::function<void()> onComplete_;
};

// Tweens, pauses and callbacks on one timeline. Append puts an item after the end of the timeline,
// Join starts it with the item appended last, Insert at a given time. Build it before its first
// frame: a tween taken into a sequence leaves the runner and runs on the sequence's time.
class Sequence : public Tween {
 public:
  static std::shared_ptr<Sequence> Create();

  Sequence& Append(const std::shared_ptr<Tween>& tween);
  Sequence& Join(const std::shared_ptr<Tween>& tween);
  Sequence& Insert(float atSeconds, const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

 protected:
  float Length() const override { return length_; }
  void Apply(double t) override;
  bool TargetsAlive() const override;
  bool Touches(const Object* target) const override;

 private:
  struct Item {
    float start = 0;
    std::shared_ptr<Tween> tween;    // or
    std::function<void()> callback;  // fired once when the time reaches `start`
    bool done = false;
  };
  Sequence() = default;
  void Add(float start, Item item);

  std::vector<Item> items_;  // by start
  float length_ = 0;
  float lastStart_ = 0;  // where Join puts the next item
};
