// Marks the root of a widget tree drawn on the canvas. Canvases draw in `sortingOrder`, then in
// the order of their roots, so an overlay (the loading curtain) sits above the scene's widgets.
// The canvas is the portrait reference of 1080 x 1920 units (`Screen::kCanvasWidth` and
// `kCanvasHeight`), scaled into the screen; a RectTransform on a root Canvas object covers it whole.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

class Graphic;
class Selectable;

class Canvas : public Component {
 public:
  COMPONENT_CLONE(Canvas)
  // Only the outermost canvas of a branch sorts; a canvas inside another draws with it.
  int sortingOrder = 0;
  // A canvas that a camera draws into a picture (the shared letter): the screen never shows it and taps
  // never reach it; DrawList(root) draws it.
  bool offscreen = false;

  // An active object as renderers and the event system see it, with what it takes from above.
  struct Drawn {
    GameObject* object = nullptr;
    RectTransform* rectTransform = nullptr;  // none for objects without one (drawn as nothing)
    // The object's first enabled graphic and control; an object carries one of each at most.
    Graphic* graphic = nullptr;
    Selectable* selectable = nullptr;
    Rect worldRect;            // on the canvas
    std::optional<Rect> clip;  // where the masks above let it show
    float groupAlpha = 1;      // the CanvasGroups' alpha product
    bool groupsInteractable = true;
    bool groupsBlockRaycasts = true;
  };

  // Every active object in drawing order, which is hit order reversed: canvases by `sortingOrder`
  // (ties in root order), inside one the parent before its children, children in sibling order.
  // Objects outside any canvas draw as if on a canvas of order 0; the branch of a disabled Canvas
  // is not drawn. One walk from the top: each rectangle is placed once.
  static std::vector<Drawn> DrawList();
  // The same into `into`, whose buffer it reuses: for callers that look again and again.
  static void DrawList(std::vector<Drawn>& into);
  // The object of the last entry of DrawList() that `pick` holds for (none when it holds for none),
  // without listing the others: for questions about the topmost of something (a raycast).
  static GameObject* LastDrawn(const std::function<bool(const Drawn&)>& pick);
  // The same for the branch under `root` alone, its off-screen canvases included, placed as if `root`'s
  // parent were the whole canvas.
  static std::vector<Drawn> DrawList(GameObject& root);
};
