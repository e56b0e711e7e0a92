// Base of the single-instance managers: the first instance created registers itself, is kept across
// scene loads and gets `Init`; any later copy logs an error and removes its component (its object stays).
// Put set-up in `Init`, not in `Awake`: a copy's `Awake` still runs before it goes.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace Ostrel {

template <class T>
class Singleton : public Component {
 public:
  // The registered instance, or none; never created on demand.
  static T* Ins() { return instance.get(); }

  // Called once on the registered instance right after registration.
  virtual void Init() {}

 protected:
  void Awake() override {
    if (!instance) {
      instance = static_cast<T*>(this);
      GameObject::DontDestroyOnLoad(gameObject());
      Init();
      return;
    }
    Log::Error("Instance of instance already exists. Destroying");
    // Switched off at once so that the copy never starts or updates before it is removed.
    SetEnabled(false);
    Object::Destroy(this);
  }

 private:
  static inline Ref<T> instance;
};

}  // namespace Ostrel
