/*
 * Makes at most one press a frame, then fixes the frame to count from. The object to open, the
 * press and the awaited window are tried in that order, so the frame of the last press can already
 * start the count.
 */
#include "app/desktop/ScreenshotCues.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"

ScreenshotCues::ScreenshotCues(std::vector<std::string> presses, std::string startWhenShown, std::string open)
    : presses_(std::move(presses)), startWhenShown_(std::move(startWhenShown)), open_(std::move(open)) {}

void ScreenshotCues::Step(Engine& engine, long long frame) {
  if (!open_.empty()) Open(engine);
  if (next_ < presses_.size()) {
    if (const auto control = EventSystem::FindVisibleControl(presses_[next_])) {
      EventSystem::Tap(control->rect.center());
      ++next_;
    }
  }
  // Once set, countFrom_ stays, even if the window hides again.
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

void ScreenshotCues::Open(Engine& engine) {
  for (const auto& root : engine.roots()) {
    if (!root->activeInHierarchy()) continue;
    if (GameObject* found = root->FindDescendant<GameObject>(open_)) {
      found->SetActive(true);
      // The emptied name ends the search, which otherwise repeats at each Step.
      open_.clear();
      return;
    }
  }
}
