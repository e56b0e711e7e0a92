// The few shapes every scene is built from: a portrait canvas, panels, labels, buttons, placed by
// anchors on the 1080 x 1920 reference canvas (y up, as the widget model measures), with the game's
// palette in one table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kit {

// The prison at night: concrete greys, sodium-lamp amber, a cold blue for the guards' side.
struct Palette {
  static constexpr Color backdrop{0.075f, 0.08f, 0.09f, 1};
  static constexpr Color panel{0.15f, 0.155f, 0.17f, 1};
  static constexpr Color panelLight{0.23f, 0.235f, 0.25f, 1};
  static constexpr Color accent{0.93f, 0.66f, 0.24f, 1};
  static constexpr Color accentDark{0.55f, 0.37f, 0.12f, 1};
  static constexpr Color text{0.93f, 0.92f, 0.88f, 1};
  static constexpr Color textDim{0.70f, 0.70f, 0.69f, 1};
  static constexpr Color good{0.45f, 0.78f, 0.42f, 1};
  static constexpr Color bad{0.86f, 0.33f, 0.29f, 1};
  static constexpr Color cold{0.52f, 0.68f, 0.92f, 1};
  static constexpr Color shade{0, 0, 0, 0.62f};
};

// What every widget of a kind shares, wherever a scene places it.
struct Theme {
  static constexpr float buttonLabelMargin = 16;  // a button's label inside its face
  static constexpr float valueBarInset = 4;       // a value bar's fill inside its track
  static constexpr float starGap = 10;            // between two stars of a star bar
  static constexpr int stars = 5;
};

constexpr float kCanvasWidth = 1080;
constexpr float kCanvasHeight = 1920;

// Where a rectangle sits in its parent: an anchor point (0..1 each way) and its pivot, an offset from
// it, and a size. The named places pin the rectangle by the same point of itself as of its parent
// (its top edge to the parent's top, its left side to the left), so the offset reads as a margin.
// `Fill` stretches over the parent with a margin instead.
struct Place {
  Vector2 anchor{0.5f, 0.5f};
  Vector2 position{0, 0};
  Vector2 size{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  static constexpr Place Pinned(Vector2 anchor, float x, float y, float width, float height) {
    return {anchor, {x, y}, {width, height}, anchor};
  }
  static constexpr Place At(float x, float y, float width, float height) {
    return Pinned({0.5f, 0.5f}, x, y, width, height);
  }
  static constexpr Place Top(float y, float width, float height) { return Pinned({0.5f, 1}, 0, y, width, height); }
  static constexpr Place Bottom(float y, float width, float height) { return Pinned({0.5f, 0}, 0, y, width, height); }
  static constexpr Place Left(float x, float y, float width, float height) {
    return Pinned({0, 0.5f}, x, y, width, height);
  }
  static constexpr Place Right(float x, float y, float width, float height) {
    return Pinned({1, 0.5f}, x, y, width, height);
  }
  static constexpr Place TopLeft(float x, float y, float width, float height) {
    return Pinned({0, 1}, x, y, width, height);
  }
  static constexpr Place TopRight(float x, float y, float width, float height) {
    return Pinned({1, 1}, x, y, width, height);
  }
  static constexpr Place BottomLeft(float x, float y, float width, float height) {
    return Pinned({0, 0}, x, y, width, height);
  }
  static constexpr Place BottomRight(float x, float y, float width, float height) {
    return Pinned({1, 0}, x, y, width, height);
  }
  // The same place moved by `dy` (a row further down the parent when negative).
  constexpr Place ShiftedY(float dy) const {
    Place shifted = *this;
    shifted.position.y += dy;
    return shifted;
  }
  // The same place moved by `dx` (further right when positive).
  constexpr Place ShiftedX(float dx) const {
    Place shifted = *this;
    shifted.position.x += dx;
    return shifted;
  }
};

// How a label looks: the size of its letters, where its lines sit, its colour.
struct TextLook {
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color color = Palette::text;
};
// How a button looks: its face, and its label's colour and size.
struct ButtonLook {
  Color face = Palette::accent;
  Color text = Palette::backdrop;
  int fontSize = 44;
};
// A label or a button of a layout table: where it sits and how it looks.
struct LabelShape {
  Place place;
  TextLook look;
};
struct ButtonShape {
  Place place;
  ButtonLook look;
};

GameObject* Node(GameObject* parent, std::string name, const Place& place);
// Fills the parent, `margin` in from every edge.
GameObject* Fill(GameObject* parent, std::string name, float margin = 0);
void Apply(RectTransform* rect, const Place& place);
void StretchIn(RectTransform* rect, float margin = 0);

// A root with a Canvas (sorting order) stretched over the reference canvas.
GameObject* CanvasRoot(std::string name, int sortingOrder = 0);
// A node over the whole canvas that keeps itself inside the screen's safe area, for the controls and
// texts that a notch or a rounded corner must not cover.
GameObject* SafeArea(GameObject* canvas);

Image* Panel(GameObject* parent, std::string name, const Place& place, Color color = Palette::panel);
Image* Backdrop(GameObject* parent, std::string name, Color color = Palette::backdrop);
Text* Label(GameObject* parent, std::string name, std::string text, const Place& place, int fontSize = 40,
            TextAnchor alignment = TextAnchor::MiddleCenter, Color color = Palette::text);
Text* Label(GameObject* parent, std::string name, std::string text, const LabelShape& shape);
// A label that fills its parent with a margin.
Text* FillLabel(GameObject* parent, std::string name, std::string text, int fontSize, TextAnchor alignment,
                float margin = 24, Color color = Palette::text);

struct LabeledButton {
  Button* button = nullptr;
  Image* image = nullptr;
  Text* label = nullptr;
};
LabeledButton MakeButton(GameObject* parent, std::string name, std::string label, const Place& place,
                         Color color = Palette::accent, Color textColor = Palette::backdrop, int fontSize = 44);
LabeledButton MakeButton(GameObject* parent, std::string name, std::string label, const ButtonShape& shape);

// Binds a click to an action.
void OnClick(Button* button, std::function<void()> action);

}  // namespace kit
