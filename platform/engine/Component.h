// A behaviour attached to a game object. The engine calls its lifecycle in this order:
// Awake (once, when its object is first active), OnEnable (each time it becomes enabled and active),
// Start (once, before its first Update), Update, LateUpdate, OnDisable, OnDestroy (only after Awake);
// OnApplicationPause(bool) and OnApplicationQuit reach every awakened component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class GameObject;
class ObjectRemap;

// What a component can be cast to, by the number of its concrete type. One dynamic_cast per concrete
// type and target class finds where the target sits in the object (or that it is not there); later
// asks read a table, since the widget walks ask thousands of components a frame.
namespace component_kinds {
// 1, 2, ... for each concrete type in the order first asked about.
std::uint32_t NumberOf(const std::type_info& type);
inline constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
inline constexpr std::ptrdiff_t kNotOne = PTRDIFF_MAX;

// A table of V by concrete type number, every entry `initial` until written, kept per thread so that it
// needs no lock; `Tag` tells one table from another. A lookup reads two plain thread-locals: one with a
// destructor (the vector that owns the entries) is reached through a call at every use.
template <class Tag, class V, V initial>
class PerType {
 public:
  static V& At(std::uint32_t number) { return number < size_ ? data_[number] : Grow(number); }

 private:
  static V& Grow(std::uint32_t number) {
    thread_local std::vector<V> owner;
    owner.resize(std::size_t{number} + 1, initial);
    data_ = owner.data();
    size_ = static_cast<std::uint32_t>(owner.size());
    return data_[number];
  }
  static inline thread_local V* data_ = nullptr;
  static inline thread_local std::uint32_t size_ = 0;
};

// Where T sits in each concrete type, by its number.
template <class T>
struct OffsetOf {};
template <class T>
using Offsets = PerType<OffsetOf<T>, std::ptrdiff_t, kUnknown>;
}  // namespace component_kinds

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  const std::string& name() const;

  // The component's own switch; it runs only while enabled and its object is active in hierarchy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // This component as a T (its class, a base or an interface of it), or null when it is none: what a
  // dynamic_cast answers, from a table.
  template <class T>
  T* As() const {
    using Plain = std::remove_cv_t<T>;
    auto* self = const_cast<Component*>(this);
    if constexpr (std::is_same_v<Plain, Component>) {
      return self;
    } else {
      std::ptrdiff_t& offset = component_kinds::Offsets<Plain>::At(typeNumber());
      if (offset == component_kinds::kUnknown) {
        Plain* cast = dynamic_cast<Plain*>(self);
        offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(self) : component_kinds::kNotOne;
        return cast;
      }
      if (offset == component_kinds::kNotOne) return nullptr;
      return reinterpret_cast<Plain*>(reinterpret_cast<char*>(self) + offset);
    }
  }

  // The number of this component's concrete type (see component_kinds), for tables kept per type.
  std::uint32_t typeNumber() const {
    if (typeNumber_ == 0) typeNumber_ = component_kinds::NumberOf(typeid(*this));
    return typeNumber_;
  }

  // Shorthands for the same calls on the object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& coroutine);
  void StopAllCoroutines();

  // A copy for Instantiate; components that can be copied implement it with COMPONENT_CLONE.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // After Instantiate: points references into the original hierarchy at their copies.
  virtual void RemapReferences(const ObjectRemap& remap) {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions only note that the component has no per-frame work, so the frame loop skips it
  // from then on (most components are widgets that never update).
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // between an OnEnable and its OnDisable
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool destroying_ = false;
  // The concrete type's number, found at the first `As` (a constructor sees only its own class).
  mutable std::uint32_t typeNumber_ = 0;
  size_t registryIndex_ = 0;
  size_t updatingIndex_[2] = {0, 0};  // in the engine's lists of Update and of LateUpdate
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

#define COMPONENT_CLONE(Type) \
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Type>(*this); }

// Maps each object of an instantiated original to its copy.
class ObjectRemap {
 public:
  void Add(const Object* original, Object* copy);
  Object* Find(const Object* original) const;

  template <class T>
  void Map(T*& pointer) const {
    if (Object* copy = Find(pointer)) pointer = static_cast<T*>(copy);
  }
  template <class T>
  void Map(Ref<T>& ref) const {
    if (Object* copy = Find(ref.get())) ref = Ref<T>(static_cast<T*>(copy));
  }

 private:
  std::unordered_map<const Object*, Object*> pairs_;
};
