// Pointer and keyboard dispatch for the widget tree. The front-end (or a test, or the autoplay bot)
// feeds pointer presses, moves and releases in canvas units or screen pixels; the event system finds
// the topmost graphic under the pointer and sends down, up, click and drag events to the handlers
// on that object or above it. Typed text goes to the focused input field.
// Drawing order, and so hit order: canvases by sortingOrder, then roots in order; in a branch the
// parent first, then its children in sibling order, so later siblings and deeper children are on top.
#pragma once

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
  struct RaycastHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
  };
  // A control a player could use now, with its rectangle and the first text below it.
  struct Control {
    Selectable* control = nullptr;
    Rect rect;
    std::string label;
    bool interactable = false;
  };

  // How far (canvas units) a pressed pointer moves before the press becomes a drag.
  static float dragThreshold();
  static void SetDragThreshold(float units);

  // Every graphic under the point, topmost first: active, enabled, raycast targets, not under a
  // CanvasGroup that lets raycasts through, not clipped away by a RectMask2D.
  static std::vector<RaycastHit> RaycastAll(Vector2 canvasPoint);
  // The topmost object under the point, or nullptr.
  static GameObject* Raycast(Vector2 canvasPoint);

  // Pointer input in canvas units.
  static void PointerDown(Vector2 canvasPoint, int pointerId = 0);
  static void PointerMove(Vector2 canvasPoint, int pointerId = 0);
  static void PointerUp(Vector2 canvasPoint, int pointerId = 0);
  // Press and release at one point.
  static void Tap(Vector2 canvasPoint);
  // Press at `from`, move in `steps` equal steps to `to`, release there.
  static void Drag(Vector2 from, Vector2 to, int steps = 8);
  static void Scroll(Vector2 canvasPoint, Vector2 delta);
  // The same, from screen pixels (origin lower left).
  static void PointerDownAtPixel(Vector2 pixel, int pointerId = 0);
  static void PointerMoveAtPixel(Vector2 pixel, int pointerId = 0);
  static void PointerUpAtPixel(Vector2 pixel, int pointerId = 0);

  // Keyboard, to the focused input field.
  static InputField* focused();
  static void SetFocus(InputField* field);
  static void SendText(std::string_view utf8);
  static void SendKey(InputField::Key key);

  // The controls the player can see and reach (their centre is not covered by something on top),
  // in reading order: top to bottom, then left to right on one row. Non-interactable ones are
  // listed only when asked for.
  static std::vector<Control> VisibleControls(bool includeNonInteractable = false);
  // The non-empty texts the player can see, in reading order.
  static std::vector<Text*> VisibleTexts();

  // Forgets presses, drags, hover and focus (a fresh engine, a test).
  static void Reset();
};
