#include "ostrel/TickingMachine.h"

#include "platform/engine/Engine.h"

namespace Ostrel {

void TickingMachine::OneMoreTick() {
  ++ticks;
  if (EveryTick.HasListeners()) EveryTick.Raise();
  if (ticks % 10 == 0 && TenthTick.HasListeners()) TenthTick.Raise();
}

void TickingMachine::Start() { time = 0.0f; }

void TickingMachine::Update() {
  time += Time::deltaTime();
  // One tick a frame at most; a long frame leaves a backlog that the next frames work off.
  if (time > tickTime) {
    time -= tickTime;
    OneMoreTick();
  }
}

}  // namespace Ostrel
