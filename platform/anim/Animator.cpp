/*
 * Runs a machine of timed states that are all entered through Enter, which calls the old state's
 * exit callbacks, then the new one's enter callbacks and update hooks. Each frame Update hands the
 * frame time to Advance, which moves time_, fires the events passed, runs the update hooks and
 * last tries the transitions against the parameters. A callback may switch state, disable or
 * destroy the animator, so the loops that run callbacks compare generation_ with the value they
 * began with and stop when it differs. They go by index, since a callback may also grow the lists.
 */
#include "platform/anim/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace {

// Frame times are floats: a sum of them may fall a hair short of a clip's length. Times this close
// count as reached.
constexpr double kEps = 1e-5;
// A huge frame over a tiny looping clip does not fire its events without end.
constexpr long long kMaxPassesPerAdvance = 1000;

}  // namespace

// ---- transitions ----

AnimatorTransition& AnimatorTransition::If(std::string parameter) {
  conditions.push_back({AnimatorCondition::Mode::If, std::move(parameter)});
  return *this;
}

AnimatorTransition& AnimatorTransition::IfNot(std::string parameter) {
  conditions.push_back({AnimatorCondition::Mode::IfNot, std::move(parameter)});
  return *this;
}

AnimatorTransition& AnimatorTransition::WithExitTime(float normalizedTime) {
  hasExitTime = true;
  exitTime = std::max(0.0f, normalizedTime);
  return *this;
}

AnimatorTransition& AnimatorTransition::ToSelf(bool allowed) {
  canTransitionToSelf = allowed;
  return *this;
}

// ---- building ----

void Animator::AddState(std::string stateName, float length, bool loop, float stateSpeed) {
  if (FindState(stateName) >= 0) {
    Log::Warning(fmt::format("Animator on \"{}\" already has a state \"{}\"", name(), stateName));
    return;
  }
  State state;
  state.name = std::move(stateName);
  state.length = std::max(0.0f, length);
  // A state without length cannot loop: Normalized gives 1 for it, and the loop branch of
  // RunUpdateHooks would turn that into 0 instead of the end value 1.
  state.loop = loop && length > 0;
  state.speed = stateSpeed;
  states_.push_back(std::move(state));
  if (defaultState_ < 0) defaultState_ = static_cast<int>(states_.size()) - 1;
  if (current_ < 0 && isActiveAndEnabled()) Enter(defaultState_, 0);
}

void Animator::SetDefaultState(std::string_view stateName) {
  const int index = FindState(stateName);
  if (index < 0) {
    Log::Warning(fmt::format("Animator on \"{}\" has no state \"{}\"", name(), stateName));
    return;
  }
  const int previous = defaultState_;
  defaultState_ = index;
  // Named while building: the old default, entered but not yet run, gives way.
  if (isActiveAndEnabled() && current_ == previous && eventsFromEntry_ && time_ == 0 && index != previous) {
    // eventsFromEntry_ falls at the first FireEvents, so a default that has already run a frame is
    // left playing. The switch is a full one: the old default's exit callbacks run.
    Enter(index, 0);
  }
}

void Animator::AddBool(std::string parameterName, bool defaultValue) {
  for (Parameter& p : parameters_) {
    if (p.name == parameterName) {
      if (p.isTrigger) Log::Warning(fmt::format("Animator on \"{}\": \"{}\" is a trigger", name(), p.name));
      p.defaultValue = p.value = defaultValue;
      return;
    }
  }
  parameters_.push_back({std::move(parameterName), false, defaultValue, defaultValue});
}

void Animator::AddTrigger(std::string parameterName) {
  if (FindParameter(parameterName)) {
    Log::Warning(fmt::format("Animator on \"{}\" already has a parameter \"{}\"", name(), parameterName));
    return;
  }
  parameters_.push_back({std::move(parameterName), true, false, false});
}

// Names are not looked up here. TryTransitions resolves the target when the transition is taken,
// so states may be added after the transitions that lead to them.
AnimatorTransition& Animator::AddTransition(std::string from, std::string to) {
  AnimatorTransition& transition = transitions_.emplace_back();
  transition.from = std::move(from);
  transition.to = std::move(to);
  return transition;
}

AnimatorTransition& Animator::AddAnyStateTransition(std::string to) { return AddTransition({}, std::move(to)); }

void Animator::AddEvent(std::string_view state, float normalizedTime, Callback callback) {
  State* s = StateFor(state, "AddEvent");
  if (!s || !callback) return;
  // std::clamp would let a NaN through, and a NaN in the list would break the order that
  // upper_bound searches by; it becomes the end of the state.
  const float at = std::isnan(normalizedTime) ? 1.0f : std::clamp(normalizedTime, 0.0f, 1.0f);
  auto it =
      std::upper_bound(s->events.begin(), s->events.end(), at, [](float t, const Event& e) { return t < e.time; });
  // Events at equal times stay in the order added: with events at 0.2 and 0.5, another at 0.5 goes
  // third.
  s->events.insert(it, Event{at, std::make_shared<const Callback>(std::move(callback))});
}

void Animator::OnStateEnter(std::string_view state, Callback callback) {
  if (State* s = StateFor(state, "OnStateEnter"); s && callback)
    s->onEnter.push_back(std::make_shared<const Callback>(std::move(callback)));
}

void Animator::OnStateExit(std::string_view state, Callback callback) {
  if (State* s = StateFor(state, "OnStateExit"); s && callback)
    s->onExit.push_back(std::make_shared<const Callback>(std::move(callback)));
}

void Animator::OnStateUpdate(std::string_view state, UpdateHook hook) {
  if (State* s = StateFor(state, "OnStateUpdate"); s && hook)
    s->onUpdate.push_back(std::make_shared<const UpdateHook>(std::move(hook)));
}

// ---- playing ----

bool Animator::Play(std::string_view state, float normalizedTime) {
  if (!isActiveAndEnabled()) {
    Log::Debug(fmt::format("Animator on \"{}\" is not running; Play(\"{}\") ignored", name(), state));
    return false;
  }
  const int index = FindState(state);
  if (index < 0) {
    Log::Warning(fmt::format("Animator on \"{}\" has no state \"{}\"", name(), state));
    return false;
  }
  // Enter runs callbacks before it returns, and one of them may already have moved on, so true
  // means that the request was accepted, not that the state is still current.
  Enter(index, normalizedTime);
  return true;
}

void Animator::SetBool(std::string_view parameterName, bool value) {
  if (Parameter* p = ParameterFor(parameterName, false, "SetBool")) p->value = value;
}

bool Animator::GetBool(std::string_view parameterName) const {
  const Parameter* p = FindParameter(parameterName);
  if (!p || p->isTrigger) {
    Log::Warning(fmt::format("Animator on \"{}\" has no bool \"{}\"", name(), parameterName));
    return false;
  }
  return p->value;
}

void Animator::SetTrigger(std::string_view parameterName) {
  if (Parameter* p = ParameterFor(parameterName, true, "SetTrigger")) p->value = true;
}

void Animator::ResetTrigger(std::string_view parameterName) {
  if (Parameter* p = ParameterFor(parameterName, true, "ResetTrigger")) p->value = false;
}

bool Animator::IsTriggerSet(std::string_view parameterName) const {
  const Parameter* p = FindParameter(parameterName);
  return p && p->isTrigger && p->value;
}

// ---- reading ----

std::string Animator::currentStateName() const { return current_ >= 0 ? states_[current_].name : std::string(); }

float Animator::normalizedTime() const { return current_ >= 0 ? static_cast<float>(Normalized(time_)) : 0.0f; }

float Animator::GetClipLength(std::string_view state) const {
  const int index = FindState(state);
  if (index < 0) {
    Log::Warning(fmt::format("Animator on \"{}\" has no clip \"{}\"", name(), state));
    return 0;
  }
  return states_[index].length;
}

// ---- running ----

void Animator::OnEnable() {
  // A kept state resumes at its old time_ without running its enter callbacks again. While
  // current_ is still -1 the default is entered as usual.
  if (keepStateOnDisable && current_ >= 0) return;
  if (defaultState_ >= 0) Enter(defaultState_, 0);
}

void Animator::OnDisable() {
  ++generation_;  // stops whatever callback chain switched the object off
  if (keepStateOnDisable) return;
  // Switching off is not an exit: no exit callbacks run, and the next Enter finds no state to
  // leave.
  current_ = -1;
  time_ = 0;
  eventsFromEntry_ = false;
  // Reset on the way out and not in OnEnable, so that values set while the object is off survive
  // into the next run.
  ResetParameters();
}

void Animator::Update() {
  Engine& engine = Engine::Current();
  if (current_ < 0) return;
  if (enteredInFrame_ == engine.frameCount()) return;  // a state counts from the frame after it began
  Advance(updateMode == UpdateMode::UnscaledTime ? engine.unscaledDeltaTime() : engine.deltaTime());
}

void Animator::Advance(float seconds) {
  // Written as a negation so that a NaN is refused along with negative time.
  if (current_ < 0 || !(seconds >= 0)) return;
  const State& state = states_[current_];
  // A negative product stops the clock and does not play backwards, so FireEvents can count on
  // from <= to. Speed 2 on a state of speed 0.5 gives rate 1. At rate 0 hooks and transitions
  // still run.
  const double rate = std::max(0.0f, speed * state.speed);
  const double from = time_;
  time_ += seconds * rate;
  // Events go before transitions, so a state's end event still fires in the frame in which an
  // exit-time transition leaves it. After false, current_ and time_ may belong to a newly entered
  // state, which must not be run in this call.
  if (!FireEvents(from, time_)) return;
  if (!RunUpdateHooks()) return;
  TryTransitions();
}

void Animator::Enter(int index, float normalizedTime) {
  const auto self = Handle();
  // Taken before the exit callbacks, so a nested Enter or a switch-off in a callback gives a
  // higher number and this call gives up in favour of the later one.
  const long long generation = ++generation_;
  auto unchanged = [&] { return self->object && generation_ == generation && isActiveAndEnabled(); };

  if (current_ >= 0) {
    const int previous = current_;
    for (size_t i = 0; i < states_[previous].onExit.size(); ++i) {
      const SharedCallback callback = states_[previous].onExit[i];
      (*callback)();
      if (!unchanged()) return;
    }
  }
  current_ = index;
  time_ = std::max(0.0f, normalizedTime) * static_cast<double>(states_[index].length);
  eventsFromEntry_ = true;
  const Engine* engine = Engine::TryCurrent();
  // Inside a frame the number keeps Update from running the state in that same frame; -1 outside
  // one means that there is no frame to skip.
  enteredInFrame_ = engine && engine->InFrame() ? engine->frameCount() : -1;

  for (size_t i = 0; i < states_[index].onEnter.size(); ++i) {
    const SharedCallback callback = states_[index].onEnter[i];
    (*callback)();
    if (!unchanged()) return;
  }
  RunUpdateHooks();
}

bool Animator::FireEvents(double from, double to) {
  std::shared_ptr<ObjectHandle> self;  // taken when an event fires: most frames fire none
  const long long generation = generation_;
  const int index = current_;
  // Events exactly at the entry time fire once, on the first run after Enter; later frames take
  // only events past from. Cleared before the callbacks, so an Enter from one of them can set it
  // again for the new state.
  const bool includeFrom = std::exchange(eventsFromEntry_, false);
  auto unchanged = [&] { return self->object && generation_ == generation && isActiveAndEnabled(); };

  const double length = states_[index].length;
  auto fire = [&](size_t i) {
    if (!self) self = Handle();
    const SharedCallback callback = states_[index].events[i].callback;
    (*callback)();
    return unchanged();
  };

  if (length <= 0) {
    // A state without length is at its end at once: its events fire together on its first frame.
    if (!includeFrom) return true;
    for (size_t i = 0; i < states_[index].events.size(); ++i) {
      if (!fire(i)) return false;
    }
    return true;
  }

  // Both ends shift by kEps so that an event fires once. An event at 2 counts as reached by a
  // frame ending at 1.999995; the next frame starts there and wants more than 2.000005, so it does
  // not fire again.
  auto due = [&](double at) { return (includeFrom ? at >= from - kEps : at > from + kEps) && at <= to + kEps; };
  const bool loop = states_[index].loop;
  // In a 2 second loop a frame from 1.9 to 2.3 covers passes 0 and 1: an end event fires for pass
  // 0 at 2, then a start event for pass 1, also at 2.
  const long long firstPass = loop ? std::max(0LL, static_cast<long long>(std::floor((from - kEps) / length))) : 0;
  const long long lastPass =
      loop ? std::min(firstPass + kMaxPassesPerAdvance, static_cast<long long>(std::floor((to + kEps) / length))) : 0;
  for (long long pass = firstPass; pass <= lastPass; ++pass) {
    for (size_t i = 0; i < states_[index].events.size(); ++i) {
      const double at = (static_cast<double>(pass) + states_[index].events[i].time) * length;
      if (due(at) && !fire(i)) return false;
    }
  }
  return true;
}

bool Animator::RunUpdateHooks() {
  if (current_ < 0 || states_[current_].onUpdate.empty()) return true;
  const auto self = Handle();
  const long long generation = generation_;
  const int index = current_;
  const double n = Normalized(time_);
  // A loop shows 0 and not 1 at its seam: 2.25 gives 0.25 and 2 gives 0. Without looping, 1.3
  // gives 1.
  const float value = static_cast<float>(states_[index].loop ? n - std::floor(n) : std::min(n, 1.0));
  for (size_t i = 0; i < states_[index].onUpdate.size(); ++i) {
    const SharedHook hook = states_[index].onUpdate[i];
    (*hook)(value);
    if (!self->object || generation_ != generation || !isActiveAndEnabled()) return false;
  }
  return true;
}

bool Animator::TryTransitions() {
  if (current_ < 0) return false;
  const std::string& currentName = states_[current_].name;
  const double n = Normalized(time_);
  auto eligible = [&](const AnimatorTransition& t) {
    if (t.from.empty()) {
      if (!t.canTransitionToSelf && t.to == currentName) return false;
    } else if (t.from != currentName) {
      return false;
    }
    if (t.hasExitTime) {
      // n keeps growing over the passes of a loop, so exit time 0.5 holds from the middle of the
      // first pass on, not just in the second half of each.
      if (n + kEps < t.exitTime) return false;
    } else if (t.conditions.empty()) {
      return false;  // it would be taken again every frame
    }
    return ConditionsHold(t);
  };
  for (const bool anyState : {true, false}) {
    for (const AnimatorTransition& t : transitions_) {
      if (t.from.empty() != anyState || !eligible(t)) continue;
      // The triggers it tested are used up.
      for (const AnimatorCondition& c : t.conditions) {
        // Cleared before Enter, so that a callback it runs can set the same trigger again for the
        // next transition.
        for (Parameter& p : parameters_) {
          if (p.isTrigger && p.name == c.parameter) p.value = false;
        }
      }
      const int target = FindState(t.to);
      if (target < 0) {
        Log::Warning(fmt::format("Animator on \"{}\": transition to unknown state \"{}\"", name(), t.to));
        return false;
      }
      // The new state starts at 0 whatever time ran past the old one's exit: leaving a 1 second
      // state at 1.02 drops the 0.02.
      Enter(target, 0);
      return true;
    }
  }
  return false;
}

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  for (const AnimatorCondition& c : transition.conditions) {
    const Parameter* p = FindParameter(c.parameter);
    // An unknown parameter fails in both modes, so IfNot on a name that was not added does not
    // pass.
    if (!p) return false;
    const bool wanted = c.mode == AnimatorCondition::Mode::If;
    if (p->value != wanted) return false;
  }
  return true;
}

void Animator::ResetParameters() {
  for (Parameter& p : parameters_) p.value = p.isTrigger ? false : p.defaultValue;
}

// ---- lookups ----

int Animator::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

Animator::State* Animator::StateFor(std::string_view stateName, const char* what) {
  const int index = FindState(stateName);
  if (index < 0) {
    Log::Warning(fmt::format("Animator on \"{}\": {} for unknown state \"{}\"", name(), what, stateName));
    return nullptr;
  }
  // The pointer leads into states_ and lasts only until AddState grows the vector, so callers use
  // it at once and do not keep it.
  return &states_[index];
}

const Animator::Parameter* Animator::FindParameter(std::string_view parameterName) const {
  for (const Parameter& p : parameters_) {
    if (p.name == parameterName) return &p;
  }
  return nullptr;
}

Animator::Parameter* Animator::ParameterFor(std::string_view parameterName, bool isTrigger, const char* what) {
  for (Parameter& p : parameters_) {
    if (p.name != parameterName) continue;
    if (p.isTrigger != isTrigger) {
      Log::Warning(fmt::format("Animator on \"{}\": {} on \"{}\", which is a {}", name(), what, parameterName,
                               p.isTrigger ? "trigger" : "bool"));
      return nullptr;
    }
    return &p;
  }
  Log::Warning(fmt::format("Animator on \"{}\": {} on unknown parameter \"{}\"", name(), what, parameterName));
  return nullptr;
}

double Animator::Normalized(double seconds) const {
  const double length = states_[current_].length;
  // Counts as ended from the start, so an exit time of 1 is met on the first frame, and the
  // division below is spared a zero.
  if (length <= 0) return 1;
  double n = seconds / length;
  const double whole = std::round(n);
  // Snaps to a whole pass within kEps seconds, in step with FireEvents: 3.999995 in a 2 second
  // loop gives 2, so the hooks see the new pass in the frame in which the end event fires.
  if (std::abs(n - whole) * length < kEps) n = whole;
  return n;
}
