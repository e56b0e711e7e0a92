// What the windows of the game scene share: the frame they sit in under the counters, the fades they
// come in and go out by, the looks of their cards and controls, and the small builders of a window's
// holder and its shade. Each window's own layout table is at the top of its
// builder and reads its shared values from here.
#pragma once

#include <string>

#include "scenes/GameWidgets.h"
#include "scenes/SceneKit.h"

namespace gamescene {

struct Looks {
  static constexpr Color card{0.15f, 0.155f, 0.17f, 1};  // panels over other panels are opaque
  static constexpr kit::ButtonLook primary{kit::Palette::accent, kit::Palette::backdrop, 40};
  static constexpr kit::ButtonLook secondary{kit::Palette::panelLight, kit::Palette::text, 40};
  static constexpr kit::ButtonLook foot{kit::Palette::accent, kit::Palette::backdrop, 44};  // a window's own control
  static constexpr kit::TextLook title{50, TextAnchor::MiddleCenter, kit::Palette::accent};
};

// The frame of the 1080 x 1920 canvas that the windows share.
struct Frame {
  static constexpr float width = 980;      // panels leave 50 at each side
  static constexpr float hudHeight = 130;  // the counters' strip at the top
  static constexpr float belowHud = -150;  // where panels under the strip begin
  static constexpr int storyFont = 42;     // the typed-out story texts
  // The forward button, and the close controls that lie over it while a window covers it.
  static constexpr kit::Place forward = kit::Place::Bottom(150, 640, 170);
  // A window's own control at the foot of the canvas, `y` up from its bottom edge.
  static constexpr kit::ButtonShape Foot(float y = 90) { return {kit::Place::Bottom(y, 640, 160), Looks::foot}; }
};

// Lengths of the come-in and go-out states, seconds.
struct Fades {
  static constexpr kit::FadeLengths window{0.35f, 0.3f};
  // A button's label reads on its face from three quarters of its alpha on.
  static constexpr kit::FadeLengths button{0.2f, 0.15f, 0.8f};
  static constexpr kit::FadeLengths row{0.3f, 0.25f, 0.8f};
  // Shorter than the results window's 0.5 s between two sub-windows, so one is gone before the next.
  static constexpr kit::FadeLengths subWindow{0.3f, 0.3f};
};

// The story texts typed out by the variant and consequences windows.
struct Typing {
  static constexpr float billetEnable = 0.3f;  // the text panel settles before typing starts
  static constexpr float textFade = 0.3f;      // shorter than the windows' closing
  static constexpr Color text = kit::Palette::text;
};

void NoRaycast(Image* image);

// A full-canvas holder for a window, off until the window opens itself.
GameObject* WindowRoot(GameObject* parent, const std::string& name);

// A dark full-canvas layer that takes every tap meant for what lies below.
void Shade(GameObject* parent);

}  // namespace gamescene
