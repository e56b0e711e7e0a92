/*
 * Holds the parts of components that need the engine or the game object: type numbers, the enabled
 * switch, coroutine calls and the map from originals to copies. Destruction and switching use
 * TryCurrent and so work without an engine, while coroutine calls and Destroy go through Current.
 */
#include "platform/engine/Component.h"

#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

std::uint32_t component_kinds::NumberOf(const std::type_info& type) {
  static std::mutex mutex;
  static std::unordered_map<const std::type_info*, std::uint32_t> numbers;
  // Numbers start at 1 because a typeNumber_ of 0 means not asked yet; a known type keeps its
  // first number.
  std::lock_guard lock(mutex);
  // Keyed by the type's record itself: a record met twice for one type only costs a second number.
  return numbers.try_emplace(&type, static_cast<std::uint32_t>(numbers.size() + 1)).first->second;
}

Component::~Component() {
  if (Engine* engine = Engine::TryCurrent()) engine->Unregister(this);
}

const std::string& Component::name() const {
  static const std::string kNone;
  return gameObject_ ? gameObject_->name : kNone;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (Engine* engine = Engine::TryCurrent()) ++engine->hierarchyVersion_;
  // On an inactive object only the flag changes, with no lifecycle call.
  if (!gameObject_ || destroying_ || !gameObject_->activeInHierarchy()) return;
  if (enabled) {
    // A component whose OnEnable has not been called gets no OnDisable either.
    gameObject_->ActivateComponent(this);
  } else if (onEnableCalled_) {
    onEnableCalled_ = false;
    if (Engine* engine = Engine::TryCurrent()) engine->MarkEnabled(this, false);
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }

void Component::StopCoroutine(const Coroutine& coroutine) {
  // An empty handle, or one whose routine belongs to another component, is ignored.
  if (coroutine.State() && coroutine.State()->owner == this) Engine::Current().StopRoutine(coroutine.State());
}

void Component::StopAllCoroutines() {
  // The loop walks a copy, so routines_ may change while routines are being stopped.
  const auto routines = routines_;
  for (const auto& state : routines) Engine::Current().StopRoutine(state);
}

void ObjectRemap::Add(const Object* original, Object* copy) { pairs_[original] = copy; }

Object* ObjectRemap::Find(const Object* original) const {
  if (!original) return nullptr;
  auto it = pairs_.find(original);
  // Null means the object was not part of the copied hierarchy, and Map then leaves the reference
  // on the original.
  return it == pairs_.end() ? nullptr : it->second;
}

void Object::Destroy(Object* object, float delay) {
  if (object) Engine::Current().ScheduleDestroy(object, delay);
}
