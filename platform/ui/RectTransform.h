// The rectangle of a widget: anchors as fractions of the parent rectangle, a pivot, a position of
// the pivot relative to the anchors, and a size relative to the anchors (Unity's RectTransform).
// An object without a parent RectTransform is laid against the canvas (1080 x 1920 units).
#pragma once

#include <cstdint>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/ui/Geometry.h"

class Canvas;
class Graphic;
class RectMask2D;
class Selectable;

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  COMPONENT_CLONE(RectTransform)

  // A centred 100 x 100 box, as a fresh widget is.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector3 localScale{1, 1, 1};

  // The object's RectTransform, added when it has none.
  static RectTransform* Ensure(GameObject* object);

  // The nearest RectTransform above this one, or none when laid against the canvas.
  RectTransform* parentRect() const;

  // Where a rectangle lies on the canvas: its own rectangle (origin at the pivot), the pivot's
  // place on the canvas, and the product of the scales from the canvas down to it.
  struct Frame {
    Rect rect;
    Vector2 worldPivot;
    Vector2 worldScale{1, 1};
    // The rectangle on the canvas, in canvas units (scale included, rotation not).
    Rect WorldRect() const {
      float x0 = worldPivot.x + rect.x * worldScale.x, x1 = worldPivot.x + rect.xMax() * worldScale.x;
      float y0 = worldPivot.y + rect.y * worldScale.y, y1 = worldPivot.y + rect.yMax() * worldScale.y;
      if (x1 < x0) std::swap(x0, x1);
      if (y1 < y0) std::swap(y0, y1);
      return Rect::MinMax(x0, y0, x1, y1);
    }
  };
  Frame WorldFrame() const;
  // This rectangle's frame inside its parent's frame, or against the canvas when `parent` is null;
  // walks that visit a tree from the top use it to place each rectangle once.
  Frame FrameIn(const Frame* parent) const { return parent ? FrameIn(*parent, anchorMin, anchorMax, anchoredPosition, sizeDelta) : RootFrame(); }

  // Own rectangle in its own space: the origin is the pivot, so x = -pivot.x * width.
  Rect rect() const {
    const Vector2 own = size();
    return {-pivot.x * own.x, -pivot.y * own.y, own.x, own.y};
  }
  // The size alone, which takes of the rectangles above only their sizes.
  Vector2 size() const;
  Rect WorldRect() const { return WorldFrame().WorldRect(); }
  Vector2 WorldPivot() const { return WorldFrame().worldPivot; }
  Vector2 lossyScale() const { return WorldFrame().worldScale; }

  // What drawing reads among the components of the object this rectangle heads (the first component
  // of its object): its first canvas, its first enabled mask, graphic and control, and whether it has
  // canvas groups. The drawing walk, which meets every widget at every look, keeps it here; it holds
  // while the engine's hierarchy version is `at`.
  struct DrawParts {
    std::uint64_t at = 0;
    const Canvas* canvas = nullptr;
    const RectMask2D* mask = nullptr;
    Graphic* graphic = nullptr;
    Selectable* selectable = nullptr;
    bool groups = false;
  };
  mutable DrawParts drawParts;

  // Sets the size along one axis, keeping the anchors: sizeDelta absorbs what the anchors do not give.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetSize(Vector2 size);

  // Lower-left and upper-right corners relative to their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);
  // Anchors to the parent's corners with no offsets.
  void Stretch();

  // Rotation about z in degrees; the getter is normalised to [0, 360).
  float localEulerZ() const;
  void SetLocalEulerZ(float degrees) { eulerZ_ = degrees; }
  void Rotate(float degrees) { eulerZ_ += degrees; }

 private:
  // Inline: the widget walks place every rectangle they meet.
  Frame FrameIn(const Frame& outer, Vector2 min, Vector2 max, Vector2 position, Vector2 delta) const {
    const Rect& area = outer.rect;
    const Vector2 size = Vector2::Scale(max - min, area.size()) + delta;
    const Vector2 anchorMinPoint = area.min() + Vector2::Scale(min, area.size());
    const Vector2 anchorMaxPoint = area.min() + Vector2::Scale(max, area.size());
    const Vector2 localPivot = Vector2{anchorMinPoint.x + (anchorMaxPoint.x - anchorMinPoint.x) * pivot.x,
                                       anchorMinPoint.y + (anchorMaxPoint.y - anchorMinPoint.y) * pivot.y} +
                               position;
    return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y},
            outer.worldPivot + Vector2::Scale(outer.worldScale, localPivot),
            Vector2::Scale(outer.worldScale, {localScale.x, localScale.y})};
  }
  // Against the canvas, which a root canvas covers whole whatever its own numbers say.
  Frame RootFrame() const;

  float eulerZ_ = 0;
  // parentRect() as of the engine's hierarchy version `parentRectAt_` (0: not asked yet): the sizes ask
  // for it at every level above, many times in a layout rebuild.
  mutable RectTransform* parentRect_ = nullptr;
  mutable std::uint64_t parentRectAt_ = 0;
};
