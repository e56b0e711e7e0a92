#include "app/desktop/ScreenshotCues.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"

ScreenshotCues::ScreenshotCues(std::vector<std::string> presses, std::string startWhenShown)
    : presses_(std::move(presses)), startWhenShown_(std::move(startWhenShown)) {}

void ScreenshotCues::Step(Engine& engine, long long frame) {
  if (next_ < presses_.size()) {
    if (const auto control = EventSystem::FindVisibleControl(presses_[next_])) {
      EventSystem::Tap(control->rect.center());
      ++next_;
    }
  }
  if (countFrom_ >= 0 || next_ < presses_.size()) return;
  if (startWhenShown_.empty() || Shown(engine, startWhenShown_)) countFrom_ = frame;
}

bool ScreenshotCues::Shown(Engine& engine, const std::string& name) {
  for (const auto& root : engine.roots()) {
    GameObject* found = root->name == name ? root.get() : root->FindDescendant<GameObject>(name);
    if (found && found->activeInHierarchy()) return true;
  }
  return false;
}
