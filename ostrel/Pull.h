// A ring of `size` inactive copies of `Ref`, made under the pool's object when it starts and handed out
// in turn by `Next`. The ring belongs to the type T: a second pool of the same T replaces it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace Ostrel {

template <class T>
class Pull : public Component {
 public:
  static inline std::vector<::Ref<T>> array;
  static inline std::int32_t index = 0;

  int size = 1;           // copies to make, at least 1
  ::Ref<GameObject> Ref;  // the template object

  // The next item of the ring, still inactive; none when the ring is empty (a pool of size 0).
  static T* Next() {
    if (array.empty()) {
      Log::Error("Pool is empty: nothing to hand out");
      return nullptr;
    }
    index = static_cast<std::int32_t>((static_cast<std::int64_t>(index) + 1) % static_cast<std::int64_t>(array.size()));
    T* next = array[static_cast<size_t>(index)].get();
    // The copies go with the scene that made them; a caller still asking afterwards has lost its pool.
    if (!next) Log::Error("Pool object is gone: its scene was unloaded");
    return next;
  }

 protected:
  void Start() override {
    array.clear();
    if (size < 1 || !Ref) {
      Log::Error("Pool needs a template object and a size of at least 1");
      return;
    }
    array.resize(static_cast<size_t>(size));
    for (auto& entry : array) {
      GameObject* copy = GameObject::Instantiate(*Ref, gameObject());
      entry = copy->GetComponent<T>();
      copy->SetActive(false);
    }
  }
};

}  // namespace Ostrel
