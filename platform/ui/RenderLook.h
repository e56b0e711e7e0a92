// How every renderer of the widget tree shows the state of what it draws: the colour tints of a
// control's graphic by its state, what a disabled control does to the texts on it, turned rectangles,
// and the caret's blink. The window and the page share these, so the game looks the same in both.
#pragma once

#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/Selectable.h"

class GameObject;
class Graphic;
class RectTransform;

namespace RenderLook {

inline constexpr float kDisabledTextAlpha = 0.55f;
inline constexpr unsigned kCaretBlinkMs = 530;

inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color StateTint(Selectable::SelectionState state);
// The control that tints `graphic`, if any: its own object's, or one above that names it.
const Selectable* TintingControl(const Graphic& graphic);
// Whether the nearest control at or above `object` cannot be used now.
bool UnderDisabledControl(const GameObject* object);
// The rotation about z of a rectangle and every rectangle above it, in degrees (counter-clockwise).
float TotalRotation(const RectTransform* rect);
// The byte offset of the character at `characters` in UTF-8 text (the end when past it).
size_t ByteOffsetOfCharacter(std::string_view text, int characters);

}  // namespace RenderLook
