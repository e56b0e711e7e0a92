/*
 * Builds the basic widgets the scenes are laid out from, turning the layout values of a scene into
 * objects with their rectangle, picture, text and button components. Each widget starts as a node,
 * either pinned at a place or stretched over its parent, and the visual component is added on top
 * of it. The shape overloads only unpack their tables and pass the values on. Nothing is kept
 * between calls: the caller gets a raw pointer to wire up further.
 */
#include "scenes/SceneKit.h"

#include "ostrel/SafeAreaController.h"
#include "platform/ui/Canvas.h"

namespace kit {

// Both anchors share one point, so the parent's size adds nothing and sizeDelta is the rectangle's
// full size. Place::Top(-40, 860, 110) gives an 860 by 110 box whose top edge lies 40 units below
// its parent's.
void Apply(RectTransform* rect, const Place& place) {
  rect->anchorMin = rect->anchorMax = place.anchor;
  rect->pivot = place.pivot;
  rect->anchoredPosition = place.position;
  rect->sizeDelta = place.size;
}

void StretchIn(RectTransform* rect, float margin) {
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 0.5f};
  rect->anchoredPosition = {0, 0};
  // With the anchors on opposite corners sizeDelta is added to the parent's size, so the margin
  // counts twice: 16 inside a 400 by 130 button leaves 368 by 98.
  rect->sizeDelta = {-2 * margin, -2 * margin};
}

GameObject* Node(GameObject* parent, std::string name, const Place& place) {
  GameObject* object = GameObject::Create(std::move(name), parent);
  Apply(RectTransform::Ensure(object), place);
  return object;
}

GameObject* Fill(GameObject* parent, std::string name, float margin) {
  GameObject* object = GameObject::Create(std::move(name), parent);
  StretchIn(RectTransform::Ensure(object), margin);
  return object;
}

GameObject* SafeArea(GameObject* canvas) {
  GameObject* area = Fill(canvas, "SafeArea");
  area->AddComponent<SafeAreaController>();
  return area;
}

// Returns the root still active; a scene whose components need their references set before they
// wake switches it off before adding them.
GameObject* CanvasRoot(std::string name, int sortingOrder) {
  GameObject* root = GameObject::Create(std::move(name));
  RectTransform* rect = RectTransform::Ensure(root);
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0, 0};
  rect->anchoredPosition = {0, 0};
  rect->sizeDelta = {kCanvasWidth, kCanvasHeight};
  root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return root;
}

Image* Panel(GameObject* parent, std::string name, const Place& place, Color color) {
  Image* image = Node(parent, std::move(name), place)->AddComponent<Image>();
  image->color = color;
  return image;
}

Image* Backdrop(GameObject* parent, std::string name, Color color) {
  Image* image = Fill(parent, std::move(name))->AddComponent<Image>();
  image->color = color;
  return image;
}

Text* Label(GameObject* parent, std::string name, std::string text, const Place& place, int fontSize,
            TextAnchor alignment, Color color) {
  Text* label = Node(parent, std::move(name), place)->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  // Text takes no pointer hits, so a press on a caption reaches the control beneath it.
  label->raycastTarget = false;
  return label;
}

Text* Label(GameObject* parent, std::string name, std::string text, const LabelShape& shape) {
  return Label(parent, std::move(name), std::move(text), shape.place, shape.look.fontSize, shape.look.alignment,
               shape.look.color);
}

Text* FillLabel(GameObject* parent, std::string name, std::string text, int fontSize, TextAnchor alignment,
                float margin, Color color) {
  Text* label = Fill(parent, std::move(name), margin)->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

LabeledButton MakeButton(GameObject* parent, std::string name, std::string label, const Place& place, Color color,
                         Color textColor, int fontSize) {
  LabeledButton made;
  GameObject* object = Node(parent, std::move(name), place);
  made.image = object->AddComponent<Image>();
  made.image->color = color;
  made.button = object->AddComponent<Button>();
  // The face must exist before this line, as the button takes it for its target graphic.
  made.button->targetGraphic = Ref<Graphic>(made.image);
  made.label = FillLabel(object, "Label", std::move(label), fontSize, TextAnchor::MiddleCenter,
                         Theme::buttonLabelMargin, textColor);
  return made;
}

LabeledButton MakeButton(GameObject* parent, std::string name, std::string label, const ButtonShape& shape) {
  return MakeButton(parent, std::move(name), std::move(label), shape.place, shape.look.face, shape.look.text,
                    shape.look.fontSize);
}

void OnClick(Button* button, std::function<void()> action) { button->onClick.Add(std::move(action)); }

}  // namespace kit
