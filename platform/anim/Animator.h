// An animation state machine without pictures: named states, each with a length in seconds (its
// clip's), a loop flag and a speed; bool and trigger parameters; transitions from one state or from
// any state, on conditions, with or without exit time; events at a normalised time of a state and
// at its end. Scenes bind the visual side through the state hooks (fade a group, move a rectangle)
// and the game's reactions through the events ("the end of the closing animation calls Hide").
// Driven by the engine's Update in scaled time (or unscaled); nothing runs while inactive.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

// A clip as a scene holds it, to wait for its length.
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
  float exitTime = 1;                // normalised time of `from` from which the transition may be taken
  bool canTransitionToSelf = false;  // for any-state transitions

  AnimatorTransition& If(std::string parameter);
  AnimatorTransition& IfNot(std::string parameter);
  AnimatorTransition& WithExitTime(float normalizedTime = 1);
  AnimatorTransition& ToSelf(bool allowed = true);
};

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };
  using Callback = std::function<void()>;
  using UpdateHook = std::function<void(float normalizedTime)>;

  COMPONENT_CLONE(Animator)

  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1;
  // Without it, switching the object off forgets the state and puts the parameters back to their
  // defaults; switched on again, the machine starts over from the default state.
  bool keepStateOnDisable = false;

  // ---- building ----
  // The first state added is the default state unless another is named. A state may be added while
  // the animator runs: the first one is entered at once.
  void AddState(std::string name, float length, bool loop = false, float speed = 1);
  void AddState(const AnimationClip& clip, bool loop = false) { AddState(clip.name, clip.length, loop); }
  void SetDefaultState(std::string_view name);
  void AddBool(std::string name, bool defaultValue = false);
  void AddTrigger(std::string name);
  // Transitions are tried in the order added, the any-state ones first; one is taken per frame.
  AnimatorTransition& AddTransition(std::string from, std::string to);
  AnimatorTransition& AddAnyStateTransition(std::string to);
  // Called each time a pass of the state reaches `normalizedTime` (0..1; a looping state fires once
  // per loop). Events at 0 fire on the first frame the state runs.
  void AddEvent(std::string_view state, float normalizedTime, Callback callback);
  // At the state's end (normalised time 1).
  void AddEndEvent(std::string_view state, Callback callback) { AddEvent(state, 1, std::move(callback)); }
  void OnStateEnter(std::string_view state, Callback callback);
  void OnStateExit(std::string_view state, Callback callback);
  // On entering the state (with its entry time) and each frame it runs, with its normalised time
  // clamped to 1 for a state that does not loop and the fraction of the loop for one that does.
  void OnStateUpdate(std::string_view state, UpdateHook hook);

  // ---- playing ----
  // Switches to the state at once, from `normalizedTime`; a state already playing starts over.
  // Ignored (false) while the animator is not active and enabled, or for an unknown state.
  bool Play(std::string_view state, float normalizedTime = 0);
  // Parameters may be set while the object is off; they count from the next time it runs.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // ---- reading ----
  // Empty while no state runs (no states, or the object is off).
  std::string currentStateName() const;
  bool IsInState(std::string_view name) const { return current_ >= 0 && states_[current_].name == name; }
  // 0 at the state's start, 1 at its end; beyond 1 once a state that does not loop has ended, and
  // the number of passes so far for one that loops.
  float normalizedTime() const;
  bool HasState(std::string_view name) const { return FindState(name) >= 0; }
  // The length in seconds of the clip of a state (0, with a warning, for an unknown one).
  float GetClipLength(std::string_view state) const;
  float currentStateLength() const { return current_ >= 0 ? states_[current_].length : 0; }

  // Moves the machine on by `seconds` of its own time (before speeds); Update calls it with the
  // frame time, except in the frame in which the state was entered.
  void Advance(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Kept behind shared pointers: a call holds its own while it runs (it may add to the lists it came
  // from), which costs a count and not a copy of what it captured. A copied machine shares them.
  using SharedCallback = std::shared_ptr<const Callback>;
  using SharedHook = std::shared_ptr<const UpdateHook>;
  struct Event {
    float time;
    SharedCallback callback;
  };
  struct State {
    std::string name;
    float length = 0;
    bool loop = false;
    float speed = 1;
    std::vector<Event> events;  // by time
    std::vector<SharedCallback> onEnter;
    std::vector<SharedCallback> onExit;
    std::vector<SharedHook> onUpdate;
  };
  struct Parameter {
    std::string name;
    bool isTrigger = false;
    bool value = false;
    bool defaultValue = false;
  };

  int FindState(std::string_view name) const;
  State* StateFor(std::string_view name, const char* what);
  const Parameter* FindParameter(std::string_view name) const;
  Parameter* ParameterFor(std::string_view name, bool isTrigger, const char* what);
  double Normalized(double seconds) const;
  void Enter(int index, float normalizedTime);
  // Each runs callbacks of the scene; false when one of them switched state or turned the machine off.
  bool FireEvents(double from, double to);
  bool RunUpdateHooks();
  bool TryTransitions();
  bool ConditionsHold(const AnimatorTransition& transition) const;
  void ResetParameters();

  std::vector<State> states_;
  std::vector<Parameter> parameters_;
  std::deque<AnimatorTransition> transitions_;  // stable references for the builder
  int defaultState_ = -1;
  int current_ = -1;
  double time_ = 0;               // seconds into the current state
  bool eventsFromEntry_ = false;  // events at the entry time have yet to fire
  long long enteredInFrame_ = -1;
  long long generation_ = 0;  // bumped on every state change and every switch-off
};
