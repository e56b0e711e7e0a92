// An animation state machine without pictures: named states, each with a length in seconds (its
// clip's), a loop flag and a speed; bool and trigger parameters; transitions from one state or from
// any state, on conditions, with or without exit time; events at a normalised time of a state and
// at its end. Scenes bind the visual side through the state hooks (fade a group, move a rectangle)
// and the game's reactions through the events ("the end of the closing animation calls Hide").
// Driven by the engine's Update in scaled time (or unscaled); nothing runs while inactive, and an
// object switched back on starts again from the default state with default parameters.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

// A clip as a scene holds it to wait for its length.
struct AnimationClip {
  std::string name;
  float length = 0;
};

struct AnimatorCondition {
  enum class Mode { If, IfNot };  // a trigger is tested with If
  Mode mode = Mode::If;
  std::string parameter;
};

struct AnimatorTransition {
  std::string from;  // empty: any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of `from` at which the transition may be taken
  bool canTransitionToSelf = false;  // for any-state transitions

  AnimatorTransition& If(std::string parameter);
  AnimatorTransition& IfNot(std::string parameter);
  AnimatorTransition& WithExitTime(float normalizedTime = 1);
  AnimatorTransition& ToSelf(bool allowed = true);
};

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };
  using Callback = std::function<void(Animator&)>;
  using UpdateHook = std::function<void(Animator&, float normalizedTime)>;

  COMPONENT_CLONE(Animator)

  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1;
  // Keep the state and parameters while the object is switched off.
  bool keepStateOnDisable = false;

  // ---- building ----
  // The first state added is the default state unless another is named.
  void AddState(std::string name, float length, bool loop = false, float speed = 1);
  void AddState(const AnimationClip& clip, bool loop = false) { AddState(clip.name, clip.length, loop); }
  void SetDefaultState(std::string_view name);
  void AddBool(std::string name, bool defaultValue = false);
  void AddTrigger(std::string name);
  AnimatorTransition& AddTransition(std::string from, std::string to);
  AnimatorTransition& AddAnyStateTransition(std::string to);
  // Called once each time a pass of the state reaches `normalizedTime` (0..1; a looping state fires
  // once per loop). Callbacks taking no argument work too.
  void AddEvent(std::string_view state, float normalizedTime, Callback callback);
  void AddEvent(std::string_view state, float normalizedTime, std::function<void()> callback);
  // At the state's end (normalised time 1).
  void AddEndEvent(std::string_view state, Callback callback) { AddEvent(state, 1, std::move(callback)); }
  void AddEndEvent(std::string_view state, std::function<void()> callback) { AddEvent(state, 1, std::move(callback)); }
  void OnStateEnter(std::string_view state, Callback callback);
  void OnStateExit(std::string_view state, Callback callback);
  // Each frame the state runs, with its normalised time (clamped to 1 for a state that does not loop,
  // the fraction of the loop for one that does), and once on entering it with 0.
  void OnStateUpdate(std::string_view state, UpdateHook hook);

  // ---- playing ----
  // Switches to the state at once, from `normalizedTime`; a state already playing starts over.
  // Ignored, as on the engine, while the animator is not active and enabled.
  bool Play(std::string_view state, float normalizedTime = 0);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // ---- reading ----
  std::string currentStateName() const;
  bool IsInState(std::string_view name) const { return currentStateName() == name; }
  // 0 at the state's start, 1 at its end, beyond 1 for a state that has ended without looping.
  float normalizedTime() const;
  bool HasState(std::string_view name) const;
  // The length in seconds of the clip of a state (0, with a warning, for an unknown one).
  float GetClipLength(std::string_view state) const;
  float currentStateLength() const;

  // Moves the machine on by `seconds` of its own time; Update calls it with the frame time.
  void Advance(float seconds);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  struct Event {
    float time;
    Callback callback;
  };
  struct State {
    std::string name;
    float length = 0;
    bool loop = false;
    float speed = 1;
    std::vector<Event> events;
    std::vector<Callback> onEnter;
    std::vector<Callback> onExit;
    std::vector<UpdateHook> onUpdate;
  };
  struct Parameter {
    std::string name;
    bool isTrigger = false;
    bool value = false;
    bool defaultValue = false;
  };

  State* FindState(std::string_view name);
  const State* FindState(std::string_view name) const;
  Parameter* FindParameter(std::string_view name);
  const Parameter* FindParameter(std::string_view name) const;
  Parameter& ParameterFor(std::string_view name, bool isTrigger);
  void Enter(int index, float normalizedTime);
  void EnterDefaultIfIdle();
  // Fires the events the time passed over; false when a callback switched state or turned the
  // animator off.
  bool FireEvents(float from, float to, bool includeFrom);
  bool TryTransitions(float previous);
  bool ConditionsHold(const AnimatorTransition& transition) const;
  void ConsumeTriggers(const AnimatorTransition& transition);
  bool StillRunning(long long generation) const;
  void ResetParameters();

  std::vector<State> states_;
  std::vector<Parameter> parameters_;
  std::deque<AnimatorTransition> transitions_;  // stable references for the builder
  int defaultState_ = -1;
  int current_ = -1;
  float time_ = 0;  // seconds into the current state
  bool fireFromStart_ = false;  // events at the entry time still to fire
  long long generation_ = 0;  // bumped on every state change
};
