// The rectangle of a widget: anchors as fractions of the parent rectangle, a pivot, a position of
// the pivot relative to the anchors, and a size relative to the anchors (Unity's RectTransform).
// An object without a parent RectTransform is laid against the canvas (1080 x 1920 units).
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/ui/Geometry.h"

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

  // Own rectangle in its own space: the origin is the pivot, so x = -pivot.x * width.
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // Own rectangle on the canvas, in canvas units (scale included, rotation not).
  Rect WorldRect() const;
  // The pivot's place on the canvas.
  Vector2 WorldPivot() const;
  // Scale on the canvas: the product of the scales from the canvas down to this one.
  Vector2 lossyScale() const;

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
  // The parent's rectangle in the parent's own space, and the parent's pivot and scale on the canvas.
  struct ParentFrame {
    Rect rect;
    Vector2 worldPivot;
    Vector2 worldScale;
  };
  ParentFrame Parent() const;
  Vector2 LocalPivotIn(const Rect& parentRect) const;

  float eulerZ_ = 0;
};
