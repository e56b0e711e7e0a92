// Pointer and keyboard dispatch for the widget tree. The front-end (or a test, or the autoplay bot)
// feeds pointer presses, moves and releases in canvas units or screen pixels; the event system finds
// the topmost raycast target under the pointer and sends down, up, click and drag events to the
// handlers on that object or above it. Typed text goes to the focused input field.
// Hit order is drawing order reversed (see `Canvas::DrawList`): later siblings and deeper
// children are on top.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEvents.h"

class Graphic;
class Selectable;
class Text;

class EventSystem {
 public:
  static constexpr float kDefaultDragThreshold = 10;

  struct RaycastHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
  };
  // A control a player could use now: its rectangle on the canvas (clipped by masks) and the
  // first text shown below it.
  struct Control {
    Selectable* control = nullptr;
    Rect rect;
    std::string label;
    bool interactable = false;
  };

  // How far (canvas units) a pressed pointer moves before the press becomes a drag.
  static float dragThreshold();
  static void SetDragThreshold(float units);

  // Every raycast target under the point, topmost first: active and enabled graphics with
  // `raycastTarget`, not under a CanvasGroup that lets raycasts through, not clipped away by a mask.
  static std::vector<RaycastHit> RaycastAll(Vector2 canvasPoint);
  // The object of the topmost one, or nullptr.
  static GameObject* Raycast(Vector2 canvasPoint);

  // Pointer input in canvas units. A press that moves `dragThreshold` or more with a drag handler
  // above it becomes a drag; otherwise a release over the handler that took the press is a click.
  static void PointerDown(Vector2 canvasPoint, int pointerId = 0);
  static void PointerMove(Vector2 canvasPoint, int pointerId = 0);
  static void PointerUp(Vector2 canvasPoint, int pointerId = 0);
  // Press and release at one point.
  static void Tap(Vector2 canvasPoint);
  // Press at `from`, move in `steps` equal steps to `to`, release there.
  static void Drag(Vector2 from, Vector2 to, int steps = 8);
  // A wheel turn over the point (positive y: away from the player).
  static void Scroll(Vector2 canvasPoint, Vector2 delta);
  // The same, from screen pixels (origin lower left).
  static void PointerDownAtPixel(Vector2 pixel, int pointerId = 0);
  static void PointerMoveAtPixel(Vector2 pixel, int pointerId = 0);
  static void PointerUpAtPixel(Vector2 pixel, int pointerId = 0);
  // Where the pointer was last seen, in screen pixels.
  static Vector2 pointerScreenPosition();

  // Keyboard, to the focused input field. A press anywhere but on the focused field ends its edit.
  static InputField* focused();
  // Focuses `field` (nullptr: none), ending the edit of the one focused before.
  static void SetFocus(InputField* field);
  static void SendText(std::string_view utf8);
  static void SendKey(InputField::Key key);

  // The controls the player can see and reach (a tap on the centre of their visible part reaches
  // them), in reading order: top to bottom, then left to right on one row. Non-interactable ones
  // are listed only when asked for.
  static std::vector<Control> VisibleControls(bool includeNonInteractable = false);
  // The visible control whose object is named exactly `name` (the first in reading order).
  static std::optional<Control> FindVisibleControl(std::string_view name, bool includeNonInteractable = false);
  // The non-empty texts the player can see (not transparent, not clipped away, not under an opaque
  // image drawn above them), in reading order; with `which`, only those it accepts (in reading order
  // among themselves), asked first so that a narrow question costs little.
  static std::vector<Text*> VisibleTexts(const std::function<bool(const Text&)>& which = nullptr);
  // What the player can see, as words, in the same order: each visible text as it reads (see
  // `Reading`), and objects with no text whose reading has words of their own (a star bar).
  struct Passage {
    GameObject* object = nullptr;
    Text* text = nullptr;  // none for a reading of its own
    std::string words;
    Rect area;
  };
  static std::vector<Passage> VisiblePassages();

  // While one lives, the questions above read one list of what is drawn, taken at the first of them,
  // instead of walking the canvases for each: for a caller that asks many of one screen. A press aims
  // at what that list holds, as the questions before it saw the screen; input through the pointer
  // functions takes a fresh list for everything after the press (its release, its handlers, the
  // questions after it).
  class OneLook {
   public:
    OneLook();
    ~OneLook();
    OneLook(const OneLook&) = delete;
    OneLook& operator=(const OneLook&) = delete;
  };

  // Forgets presses, drags, hover and focus, without notifying anyone (a fresh engine, a test).
  static void Reset();
};
