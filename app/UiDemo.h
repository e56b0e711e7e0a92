// A widget tree that shows every kind of widget the renderers draw (`morvane --ui-demo`, and the
// front-end tests): images plain and with a picture, wrapped Cyrillic and Latin texts, buttons in
// each state, a slider, a toggle, an input field, a masked scrolling list, a faded group and a hidden
// panel.
#pragma once

#include <cstdint>
#include <vector>

class Button;
class GameObject;
class InputField;
class Slider;
class Text;
class Toggle;

struct UiDemo {
  GameObject* root = nullptr;
  GameObject* header = nullptr;
  Text* title = nullptr;
  Text* status = nullptr;  // tells what was pressed last
  Button* play = nullptr;
  Button* disabled = nullptr;
  Slider* slider = nullptr;
  Toggle* toggle = nullptr;
  InputField* input = nullptr;
  GameObject* listViewport = nullptr;  // clips its list and scrolls it
  GameObject* hiddenPanel = nullptr;   // inactive: never drawn
  int clicks = 0;
};

// Builds the demo as a root canvas of the active scene. The returned struct must outlive the tree's
// listeners (keep it alive while the tree is in use).
void BuildUiDemo(UiDemo& demo);

// An RGBA picture (rows top first) as PNG bytes, stored without compression.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
