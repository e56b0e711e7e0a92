// A behaviour attached to a game object. The engine calls its lifecycle in this order:
// Awake (once, when its object is first active), OnEnable (each time it becomes enabled and active),
// Start (once, before its first Update), Update, LateUpdate, OnDisable, OnDestroy (only after Awake);
// OnApplicationPause(bool) and OnApplicationQuit reach every awakened component.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class GameObject;
class ObjectRemap;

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
  size_t registryIndex_ = 0;
  size_t updatingIndex_ = 0;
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
