/*
 * Turns SDL window events into calls on EventSystem, KeyCommands and TypingSkip. Handle sorts an
 * event by its type: mouse positions go through ToPixel, touches are scaled from SDL's 0 to 1
 * range, and a finger keeps the pointer id FingerPointer gave it until it lifts. Key presses go on
 * to HandleKey, which chooses between game commands and editing keys by whether a field has the
 * focus. SyncTextInput is not called from Handle, so the owner has to call it for typed text to
 * follow the focus.
 */
#include "app/desktop/SdlInput.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "presentation/TypingSkip.h"
#include "scenes/KeyCommands.h"

namespace {
// The mouse is pointer 0; fingers take the ids after it.
constexpr int kFirstFingerPointer = 1;
}  // namespace

// SDL can start with text input already on. Stopping it makes the real state agree with
// textInputOn_, which begins false; otherwise SyncTextInput would see no change and leave it
// running.
SdlInput::SdlInput(SDL_Window* window) : window_(window) { SDL_StopTextInput(); }

// Window points and output pixels differ on high-density displays, so both axes are scaled. The
// half added aims at the middle of the point: with a window 400 wide and a screen 800 wide, x = 10
// becomes 10.5 * 2 = 21. The y axis is turned over because SDL counts from the top. A window of
// zero size falls back to a ratio of 1 instead of dividing by zero.
Vector2 SdlInput::ToPixel(int x, int y) const {
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  const float rx = windowW > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(windowW) : 1;
  const float ry = windowH > 0 ? static_cast<float>(Screen::height()) / static_cast<float>(windowH) : 1;
  return {(static_cast<float>(x) + 0.5f) * rx,
          static_cast<float>(Screen::height()) - (static_cast<float>(y) + 0.5f) * ry};
}

// Gives a new finger the lowest id not in use: with 1 and 2 held, lifting the first frees 1 and
// the next touch gets it. Without `assign` an unknown finger yields -1.
int SdlInput::FingerPointer(SDL_FingerID finger, bool assign) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!assign) return -1;
  int id = kFirstFingerPointer;
  auto taken = [&](int candidate) {
    for (const auto& [other, pointer] : fingers_) {
      if (pointer == candidate) return true;
    }
    return false;
  };
  while (taken(id)) ++id;
  fingers_[finger] = id;
  return id;
}

bool SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events of their own.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      const Vector2 pixel = ToPixel(event.button.x, event.button.y);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A tap shows a text being typed whole, as Enter does.
        TypingSkip::RequestByPlayer();
        KeyCommands::PointerUsed();
        EventSystem::PointerDownAtPixel(pixel, 0);
      } else {
        EventSystem::PointerUpAtPixel(pixel, 0);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      // Remembered because the wheel case takes its position from here.
      lastMouseX_ = event.motion.x;
      lastMouseY_ = event.motion.y;
      EventSystem::PointerMoveAtPixel(ToPixel(event.motion.x, event.motion.y), 0);
      return true;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // A flipped wheel reports opposite signs, which are turned back here: preciseY of 1 scrolls
      // by 60, or by -60 when flipped.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      const Vector2 at = Screen::ScreenToCanvas(ToPixel(lastMouseX_, lastMouseY_));
      EventSystem::Scroll(at, Vector2{event.wheel.preciseX, event.wheel.preciseY} * (kWheelUnits * flip));
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a touch going down may claim an id, so a move or lift whose start was not seen is
      // ignored.
      const int pointer = FingerPointer(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (pointer < 0) return false;
      const Vector2 pixel{event.tfinger.x * static_cast<float>(Screen::width()),
                          (1 - event.tfinger.y) * static_cast<float>(Screen::height())};
      if (event.type == SDL_FINGERDOWN) {
        TypingSkip::RequestByPlayer();
        KeyCommands::PointerUsed();
        EventSystem::PointerDownAtPixel(pixel, pointer);
      } else if (event.type == SDL_FINGERMOTION) {
        EventSystem::PointerMoveAtPixel(pixel, pointer);
      } else {
        EventSystem::PointerUpAtPixel(pixel, pointer);
        // Released after the pointer-up call, which still needs the id.
        fingers_.erase(event.tfinger.fingerId);
      }
      return true;
    }
    case SDL_TEXTINPUT:
      EventSystem::SendText(event.text.text);
      return true;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      return true;
    default:
      return false;
  }
}

void SdlInput::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  if (code == SDLK_F12) {
    if (!key.repeat && onScreenshotKey) onScreenshotKey();
    return;
  }
  if (code == SDLK_F11) {
    if (!key.repeat && onFullScreenKey) onFullScreenKey();
    return;
  }
  // With no field focused, held keys are dropped, so one press gives one command and a held Enter
  // does not run through several steps.
  if (!EventSystem::focused()) {
    if (key.repeat) return;
    if (code >= SDLK_1 && code <= SDLK_9) {
      KeyCommands::Press(GameKey::Digit, static_cast<int>(code - SDLK_0));
    } else if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
      // Keypad codes run from 1 to 9 with 0 after the 9, so the digit is counted from KP_1: KP_3
      // gives 2 + 1 = 3.
      KeyCommands::Press(GameKey::Digit, static_cast<int>(code - SDLK_KP_1) + 1);
    } else if (code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_SPACE) {
      KeyCommands::Press(GameKey::Continue);
    } else if (code == SDLK_ESCAPE) {
      KeyCommands::Press(GameKey::Back);
    } else if (code == SDLK_h) {
      KeyCommands::Press(GameKey::History);
    }
    return;
  }
  // KMOD_GUI lets the Command key paste on a Mac as Ctrl does elsewhere.
  const bool control = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
  switch (code) {
    case SDLK_BACKSPACE:
      EventSystem::SendKey(InputField::Key::Backspace);
      break;
    case SDLK_DELETE:
      EventSystem::SendKey(InputField::Key::Delete);
      break;
    case SDLK_LEFT:
      EventSystem::SendKey(InputField::Key::Left);
      break;
    case SDLK_RIGHT:
      EventSystem::SendKey(InputField::Key::Right);
      break;
    case SDLK_HOME:
      EventSystem::SendKey(InputField::Key::Home);
      break;
    case SDLK_END:
      EventSystem::SendKey(InputField::Key::End);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      EventSystem::SendKey(InputField::Key::Enter);
      break;
    case SDLK_ESCAPE:
      EventSystem::SendKey(InputField::Key::Escape);
      break;
    case SDLK_v:
      if (control && SDL_HasClipboardText()) {
        // SDL hands over its own allocation, which must go back through SDL_free once the text has
        // been sent.
        if (char* pasted = SDL_GetClipboardText()) {
          EventSystem::SendText(pasted);
          SDL_free(pasted);
        }
      }
      break;
    default:
      break;
  }
}

void SdlInput::SyncTextInput() {
  const bool wanted = EventSystem::focused() != nullptr;
  // Switches only when the focus state changes, so it can be called as often as the owner likes.
  if (wanted == textInputOn_) return;
  textInputOn_ = wanted;
  if (wanted) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}
