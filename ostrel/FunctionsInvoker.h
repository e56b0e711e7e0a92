// Delayed, per-frame and per-tick actions for the whole game, driven by a "GlobalTimer" object that
// belongs to the current scene: actions scheduled in a scene never outlive it. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"

namespace Ostrel {

class FunctionsInvoker {
 public:
  struct DelayAction {
    std::function<void()> action;
    bool useUnscaledTime = false;
    float timer = 0.0f;  // seconds still to wait
  };
  struct UpdateAction {
    std::function<bool()> action;  // true: done, leaves the list
  };
  struct TickAction {
    std::int32_t ticks = 0;  // ticks still to wait
    std::function<void()> action;
  };

  // Drives the three lists: the delayed and per-frame walks every frame, the tick walk on every
  // `TickingMachine::EveryTick` while it lives.
  class GlobalTimer : public Component {
   protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

   private:
    Subscription tickSubscription_;
  };

  static void InitIfNeed();
  static void AddActionWithDelay(std::function<void()> action, float time, bool useUnscaledTime);
  static void AddUpdateAction(std::function<bool()> action);
  static void AddTickAction(std::function<void()> action, int ticks);

  static inline Ref<GameObject> globalGO;
  // Deques: entries stay in place while an action appends to its own list during a walk.
  static inline std::deque<DelayAction> actionsWithDelay;
  static inline std::deque<UpdateAction> updateActions;
  static inline std::deque<TickAction> tickActions;

 private:
  // Counts the times InitIfNeed made fresh lists: a walk whose lists were replaced under it stops
  // instead of erasing by a stale index.
  static inline std::uint64_t listsMade_ = 0;

  static void RunDelayActions();
  static void RunUpdateActions();
  static void CheckTickActions();
};

}  // namespace Ostrel
