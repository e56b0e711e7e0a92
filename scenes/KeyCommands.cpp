/*
 * Turns a key press into a tap on a control found by name among the visible ones, so keys go
 * through the same path as a pointer. Ordered name lists decide which control wins, and the same
 * lists supply the hint shown on each control. Whether the keyboard was used last is kept per run,
 * and listeners are told when that changes.
 */
#include "scenes/KeyCommands.h"

#include <array>

#include "platform/engine/Run.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "presentation/TypingSkip.h"
#include "scenes/ControlNames.h"
#include "scenes/KeyHint.h"
#include "turn/GameManager.h"
#include "turn/HistoryController.h"

namespace {

// Lives in the current Run, not in a global, so each run has its own flag and listeners.
struct KeyState {
  bool keyboardInUse = false;
  Notification<bool> KeyboardUseChanged;
};
KeyState& Keys() { return Run::Current().Get<KeyState>(); }

void SetKeyboardInUse(bool inUse) {
  KeyState& keys = Keys();
  if (keys.keyboardInUse == inUse) return;
  // Stored before raising, so a listener that asks KeyboardInUse gets the new answer.
  keys.keyboardInUse = inUse;
  keys.KeyboardUseChanged.Raise(inUse);
}

// The ways on, in the order a screen offers them (one screen shows one at a time).
constexpr std::array kContinue = {ControlName::CONSEQUENCES_CONTINUE,
                                  ControlName::RESULTS_CONTINUE,
                                  ControlName::NEW_YEAR_CONTINUE,
                                  ControlName::PRIZE,
                                  ControlName::FORWARD,
                                  ControlName::NEW_LIFE,
                                  ControlName::ENDLESS_NEW_LIFE,
                                  ControlName::PLAY_GAME,
                                  ControlName::START_GAME};
// The close controls of the windows that lie over others.
constexpr std::array kClose = {ControlName::CLOSE_HISTORY,      ControlName::CLOSE_SHOP,
                               ControlName::CLOSE_INVENTORY,    ControlName::CLOSE_IAP,
                               ControlName::CLOSE_QUESTS,       ControlName::CLOSE_FILE,
                               ControlName::CLOSE_SETTINGS,     ControlName::CLOSE_RATE_PAGE,
                               ControlName::CLOSE_ENDLESS_PAGE, ControlName::GAME_SERVICE_CLOSE};

bool Tap(std::string_view name) {
  const auto control = EventSystem::FindVisibleControl(name);
  if (!control) return false;
  EventSystem::Tap(control->rect.center());
  return true;
}

// Stops at the first name that is on the screen, so the order of the array is the priority.
template <size_t N>
bool TapFirst(const std::array<const char*, N>& names) {
  for (const char* name : names) {
    if (Tap(name)) return true;
  }
  return false;
}

// Counts visible variants, not slots: with only the first and third showing, 2 presses the third.
// On a screen without variants the digit indexes all visible controls, so 3 takes controls[2].
bool ChooseDigit(int digit) {
  if (digit < 1 || digit > 9) return false;
  // The variants in their slots' order, counting only those on the screen.
  int seen = 0;
  for (const char* name : ControlName::VARIANTS) {
    if (!EventSystem::FindVisibleControl(name, true)) continue;
    if (++seen == digit) return Tap(name);
  }
  // With variants showing, a digit beyond them does nothing; falling through would press some
  // unrelated control.
  if (seen > 0) return false;
  const std::vector<EventSystem::Control> controls = EventSystem::VisibleControls();
  if (static_cast<size_t>(digit) > controls.size()) return false;
  EventSystem::Tap(controls[static_cast<size_t>(digit - 1)].rect.center());
  return true;
}

// Taps the open control if it can be reached; otherwise it toggles the window directly, so a
// second press closes it.
bool OpenHistory() {
  if (Tap(ControlName::HISTORY_OPEN)) return true;
  // During a turn the status panel is away: the window opens all the same.
  GameManager* game = GameManager::Ins();
  if (!game || !game->isActiveAndEnabled()) return false;
  auto* history = game->gameObject()->FindDescendant<HistoryController>("HistoryWindow");
  if (!history) return false;
  if (history->gameObject()->activeSelf()) {
    history->Hide();
  } else {
    history->Show();
  }
  return true;
}

}  // namespace

bool KeyCommands::Press(GameKey key, int digit) {
  // Comes before the key is handled, so even a key that finds nothing to press brings the hints
  // up.
  SetKeyboardInUse(true);
  switch (key) {
    case GameKey::Digit:
      return ChooseDigit(digit);
    case GameKey::Continue:
      // A text being typed out is shown whole first; the way on comes once it is.
      if (TapFirst(kContinue)) return true;
      // Reached only when no way on is visible.
      return TypingSkip::RequestByPlayer();
    case GameKey::Back:
      if (TapFirst(kClose)) return true;
      // With no window to close, Back opens the settings.
      return Tap(ControlName::SETTINGS);
    case GameKey::History:
      return OpenHistory();
  }
  return false;
}

bool KeyCommands::KeyboardInUse() { return Keys().keyboardInUse; }

void KeyCommands::PointerUsed() { SetKeyboardInUse(false); }

Notification<bool>& KeyCommands::KeyboardUseChanged() { return Keys().KeyboardUseChanged; }

// Includes controls that are switched off, and skips those that already have a hint, so a repeated
// call over the same root adds no second label.
void KeyCommands::AddHints(GameObject* root) {
  for (Selectable* control : root->GetComponentsInChildren<Selectable>(true)) {
    GameObject* object = control->gameObject();
    if (!HintFor(object->name).empty() && !object->GetComponent<KeyHint>()) KeyHint::Attach(object);
  }
}

// Matches by name alone, whether or not the control is visible. kDigits is indexed by slot, so
// VARIANTS must not grow past its five entries. The views point at literals and stay valid.
std::string_view KeyCommands::HintFor(std::string_view controlName) {
  static constexpr std::array<std::string_view, 5> kDigits = {"1", "2", "3", "4", "5"};
  for (size_t i = 0; i < ControlName::VARIANTS.size(); ++i) {
    if (controlName == ControlName::VARIANTS[i]) return kDigits[i];
  }
  for (const char* name : kContinue) {
    if (controlName == name) return "⏎";
  }
  for (const char* name : kClose) {
    if (controlName == name) return "Esc";
  }
  if (controlName == ControlName::HISTORY_OPEN) return "H";
  return {};
}
