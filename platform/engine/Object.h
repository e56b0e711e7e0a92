// Base of everything that lives in a scene (objects and their components), and `Ref<T>`, the
// reference that reads as empty once its target has been destroyed, as engine references do.
#pragma once

#include <memory>
#include <string>

class Object;

// Shared between an object and every Ref to it; the object clears it when it dies.
struct ObjectHandle {
  Object* object = nullptr;
};

class Object {
 public:
  Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
  // A copy is a new object with its own identity.
  Object(const Object&) : Object() {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { handle_->object = nullptr; }

  const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

  // Destroys a game object (with its children) or a component at the end of the current frame,
  // or after `delay` seconds of scaled time.
  static void Destroy(Object* object, float delay = 0.0f);

 private:
  std::shared_ptr<ObjectHandle> handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : handle_(object ? object->Handle() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return handle_ && handle_->object ? static_cast<T*>(handle_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  std::shared_ptr<ObjectHandle> handle_;
};
