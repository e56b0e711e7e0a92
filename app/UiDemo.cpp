/*
 * Builds a fixed screen of widgets in code and turns raw pixels into PNG bytes. BuildUiDemo works
 * from the root down: Panel, Label and MakeButton create objects under a parent, and Place sets
 * their rectangles. The widgets are stored in the caller's UiDemo, which the play button's
 * listener goes on using after the build. The badge picture is computed pixel by pixel, encoded by
 * EncodePng and decoded again into a texture, so the demo needs no picture file.
 */
#include "app/UiDemo.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace {

constexpr Color kBackground{0.13f, 0.15f, 0.19f, 1};
constexpr Color kHeader{0.45f, 0.2f, 0.12f, 1};
constexpr Color kPanel{0.22f, 0.25f, 0.31f, 1};
constexpr Color kAccent{0.85f, 0.62f, 0.2f, 1};
constexpr Color kLight{0.93f, 0.92f, 0.88f, 1};

// A child laid against its parent: anchors, the pivot's position from them, and the size.
RectTransform* Place(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                     Vector2 pivot = {0.5f, 0.5f}) {
  RectTransform* rect = RectTransform::Ensure(object);
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->pivot = pivot;
  rect->anchoredPosition = position;
  // With equal anchors this is the size itself; with anchors apart it is added to the stretch
  // between them, so {0, 0} to {1, 1} with {-24, -24} leaves 12 free on each side.
  rect->sizeDelta = size;
  return rect;
}

// Sets no rectangle, so the caller places the object. The image keeps its default raycastTarget,
// which is why parts laid over a control switch it off themselves.
GameObject* Panel(GameObject* parent, const char* name, Color color) {
  GameObject* object = GameObject::Create(name, parent);
  object->AddComponent<Image>()->color = color;
  return object;
}

// The text goes on a child of its own that fills the parent, so to move or inset a label, place
// its parent. It takes no raycasts, so a press on the words reaches the control beneath.
Text* Label(GameObject* parent, const char* name, std::string value, int size, TextAnchor alignment, Color color) {
  GameObject* object = GameObject::Create(name, parent);
  Place(object, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Text* text = object->AddComponent<Text>();
  text->text = std::move(value);
  text->fontSize = size;
  text->alignment = alignment;
  text->color = color;
  text->raycastTarget = false;
  return text;
}

// The position is counted from the middle of the parent's top edge, so a negative y goes down.
Button* MakeButton(GameObject* parent, const char* name, const char* label, Vector2 position) {
  GameObject* object = Panel(parent, name, kAccent);
  Place(object, {0.5f, 1}, {0.5f, 1}, position, {440, 130});
  Label(object, "Label", label, 48, TextAnchor::MiddleCenter, Color{0.1f, 0.08f, 0.05f, 1});
  return object->AddComponent<Button>();
}

std::shared_ptr<Sprite> DemoSprite() {
  // A round badge with a soft edge, to show pictures with alpha.
  constexpr int kSize = 64;
  std::vector<std::uint8_t> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Measured at the pixel's middle, which keeps the badge symmetric: x = 0 gives -0.492 and x
      // = 63 gives +0.492.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize - 0.5f,
                  dy = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
      const float distance = std::sqrt(dx * dx + dy * dy);
      // Solid up to about 0.458 from the centre, then fading to nothing at 0.5, a rim under three
      // pixels wide. At distance 0.48 alpha is 0.02 * 24 = 0.48, stored as 122.
      const float alpha = std::clamp((0.5f - distance) * 24.0f, 0.0f, 1.0f);
      // Diagonal bands: x + y from 0 to 7 takes the first colour, 8 to 15 the second, and so on.
      const bool stripe = ((x + y) / 8) % 2 == 0;
      std::uint8_t* p = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
      p[0] = stripe ? 230 : 60;
      p[1] = stripe ? 180 : 120;
      p[2] = stripe ? 40 : 200;
      p[3] = static_cast<std::uint8_t>(alpha * 255);
    }
  }
  const std::vector<std::uint8_t> png = EncodePng(kSize, kSize, rgba);
  auto texture = std::make_shared<Texture>(Texture::FromPng(png, "DemoBadge").value());
  return Sprite::Create(texture);
}

}  // namespace

void BuildUiDemo(UiDemo& demo) {
  demo.root = GameObject::Create("UiDemo");
  demo.root->AddComponent<Canvas>();
  RectTransform::Ensure(demo.root);
  demo.root->AddComponent<Image>()->color = kBackground;

  demo.header = Panel(demo.root, "Header", kHeader);
  Place(demo.header, {0, 1}, {1, 1}, {0, 0}, {0, 220}, {0.5f, 1});
  demo.title = Label(demo.header, "Title", "Морване · Morvane", 72, TextAnchor::MiddleCenter, kLight);

  GameObject* story = GameObject::Create("Story", demo.root);
  // The width of -120 leaves a margin of 60 on each side; the top edge hangs 260 below the root's,
  // 40 under the 220-high header.
  Place(story, {0, 1}, {1, 1}, {0, -260}, {-120, 420}, {0.5f, 1});
  Label(story, "Text",
        "Камера на четверых, окно под потолком. Сосед молчит и смотрит в стену. "
        "The cell holds four; the window is under the ceiling. Your cellmate stares at the wall and says nothing.",
        44, TextAnchor::UpperLeft, kLight);

  GameObject* badge = GameObject::Create("Badge", demo.root);
  Place(badge, {0, 1}, {0, 1}, {180, -820}, {220, 220});
  Image* badgeImage = badge->AddComponent<Image>();
  badgeImage->sprite = DemoSprite();
  badgeImage->preserveAspect = true;

  GameObject* tilted = Panel(demo.root, "Tilted", Color{0.3f, 0.7f, 0.5f, 0.7f});
  Place(tilted, {1, 1}, {1, 1}, {-200, -820}, {200, 120})->SetLocalEulerZ(20);

  GameObject* faded = Panel(demo.root, "Faded", kPanel);
  Place(faded, {0.5f, 1}, {0.5f, 1}, {0, -820}, {320, 200});
  // The group's alpha covers the panel and the label under it together.
  faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Label(faded, "Text", "50 %", 56, TextAnchor::MiddleCenter, kLight);

  demo.play = MakeButton(demo.root, "Play", "Играть", {-240, -1020});
  demo.disabled = MakeButton(demo.root, "Locked", "Locked", {240, -1020});
  demo.disabled->interactable = false;
  // demo.status is looked up at the press, not here: it is filled only further down, so the build
  // must be finished before the button is clicked.
  demo.play->onClick.Add([&demo] {
    ++demo.clicks;
    demo.status->text = fmt::format("Нажато: {}", demo.clicks);
  });

  GameObject* status = GameObject::Create("Status", demo.root);
  Place(status, {0, 1}, {1, 1}, {0, -1110}, {-120, 60}, {0.5f, 1});
  demo.status = Label(status, "Text", "Нажато: 0", 40, TextAnchor::MiddleCenter, kAccent);

  // Slider: a bar, the fill stretched to the value, and the handle at it.
  GameObject* slider = Panel(demo.root, "Slider", kPanel);
  Place(slider, {0.5f, 1}, {0.5f, 1}, {0, -1240}, {800, 40});
  GameObject* fill = Panel(slider, "Fill", kAccent);
  Place(fill, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  fill->GetComponent<Image>()->raycastTarget = false;
  GameObject* handle = Panel(slider, "Handle", kLight);
  // Anchored to the bar's left edge over its full height, so the 40 is added to the bar's 40: the
  // handle is 80 high and stands out 20 above and below.
  Place(handle, {0, 0}, {0, 1}, {0, 0}, {60, 40});
  demo.slider = slider->AddComponent<Slider>();
  demo.slider->fillRect = fill->GetComponent<RectTransform>();
  demo.slider->handleRect = handle->GetComponent<RectTransform>();
  // Set after both rectangles are handed over, since the value is shown through them.
  demo.slider->SetValue(0.6f);

  // Toggle: a box with a check mark, and its label.
  GameObject* toggle = Panel(demo.root, "Toggle", kLight);
  Place(toggle, {0.5f, 1}, {0.5f, 1}, {-340, -1360}, {80, 80});
  GameObject* check = Panel(toggle, "Checkmark", Color{0.2f, 0.55f, 0.25f, 1});
  // 12 in from each edge of the box, a mark of 56 by 56.
  Place(check, {0, 0}, {1, 1}, {0, 0}, {-24, -24});
  check->GetComponent<Image>()->raycastTarget = false;
  demo.toggle = toggle->AddComponent<Toggle>();
  demo.toggle->graphic = check->GetComponent<Image>();
  GameObject* toggleLabel = GameObject::Create("ToggleLabel", demo.root);
  Place(toggleLabel, {0.5f, 1}, {0.5f, 1}, {80, -1360}, {680, 80});
  Label(toggleLabel, "Text", "Звук / Sound", 44, TextAnchor::MiddleLeft, kLight);

  // Input field: a white box, the typed text, a placeholder while empty.
  GameObject* input = Panel(demo.root, "Name", Color::white());
  Place(input, {0.5f, 1}, {0.5f, 1}, {0, -1480}, {800, 100});
  GameObject* inputText = GameObject::Create("Text", input);
  // The typed text and the placeholder share this inset of 20 at the sides and 10 above and below;
  // change both together or the words shift when typing starts.
  Place(inputText, {0, 0}, {1, 1}, {0, 0}, {-40, -20});
  Text* typed = inputText->AddComponent<Text>();
  typed->fontSize = 44;
  typed->alignment = TextAnchor::MiddleLeft;
  typed->color = Color{0.1f, 0.1f, 0.12f, 1};
  typed->raycastTarget = false;
  GameObject* hint = GameObject::Create("Placeholder", input);
  Place(hint, {0, 0}, {1, 1}, {0, 0}, {-40, -20});
  Text* placeholder = hint->AddComponent<Text>();
  placeholder->text = "Имя адресата";
  placeholder->fontSize = 44;
  placeholder->alignment = TextAnchor::MiddleLeft;
  placeholder->color = Color{0.5f, 0.5f, 0.55f, 1};
  placeholder->raycastTarget = false;
  demo.input = input->AddComponent<InputField>();
  demo.input->textComponent = typed;
  demo.input->placeholder = placeholder;
  demo.input->characterLimit = 24;

  // A list taller than its viewport: the mask cuts it at the viewport's edges.
  demo.listViewport = Panel(demo.root, "List", kPanel);
  // Hung from the bottom edge, unlike the widgets above: it covers 60 to 280 from there. The input
  // field ends 1530 below the top, so a root lower than 1810 makes the two overlap.
  Place(demo.listViewport, {0.5f, 0}, {0.5f, 0}, {0, 170}, {800, 220});
  demo.listViewport->AddComponent<RectMask2D>();
  GameObject* content = GameObject::Create("Content", demo.listViewport);
  // The pivot at the top keeps the list's start in view at first. Of its 600 the viewport shows
  // 220, which leaves 380 to scroll.
  Place(content, {0, 1}, {1, 1}, {0, 0}, {0, 600}, {0.5f, 1});
  auto* column = content->AddComponent<VerticalLayoutGroup>();
  column->spacing = 10;
  column->padding = {20, 20, 10, 10};
  column->childForceExpandHeight = false;
  // With neither expansion nor control of the height, each row keeps its own 100; five rows and
  // four gaps of 10 take 540 of the content's 600.
  column->childControlHeight = false;
  const std::array<const char*, 5> rows = {"Сигареты ×3", "Чай", "Письмо", "Notebook", "Soap"};
  for (const char* row : rows) {
    GameObject* item = Panel(content, "Row", Color{0.3f, 0.34f, 0.42f, 1});
    RectTransform::Ensure(item)->sizeDelta = {0, 100};
    Label(item, "Text", row, 40, TextAnchor::MiddleCenter, kLight);
  }
  // Runs once all the rows are in, so they stand in their places without waiting for a later
  // layout.
  column->LayoutNow();
  auto* scroll = demo.listViewport->AddComponent<ScrollRect>();
  scroll->content = content->GetComponent<RectTransform>();
  scroll->horizontal = false;

  // Covers the whole root in plain red, so it could not be missed if an inactive object were
  // drawn.
  demo.hiddenPanel = Panel(demo.root, "Hidden", Color{1, 0, 0, 1});
  Place(demo.hiddenPanel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  demo.hiddenPanel->SetActive(false);
}

// Writes the signature, then the IHDR, IDAT and IEND chunks in that order. `rgba` must hold at
// least width * height * 4 bytes, as the rows are copied without a check.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The CRC-32 of each byte value, worked out once per call so that chunk() takes one lookup per
  // byte instead of eight shifts.
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Highest byte first, as PNG wants its numbers: 64 becomes 00 00 00 40.
  auto put32 = [](std::vector<std::uint8_t>& to, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written: the checksum covers the type and the data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < out.size(); ++i) crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    put32(out, crc ^ 0xFFFFFFFFu);
  };

  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  chunk("IHDR", header);

  std::vector<std::uint8_t> raw;
  // Each row grows by its filter byte: 64 pixels make 257 bytes, and the badge's 64 rows 16448.
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
               rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
  }
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  // Stored blocks carry a 16-bit length, so the data is cut at 65535: 70000 bytes would make
  // blocks of 65535 and 4465. The `at == 0` test lets empty data still get its one closing block.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t length = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + length >= raw.size();
    zlib.push_back(last ? 1 : 0);
    // The length and then its complement, both low byte first, unlike put32: 4465 (0x1171) is
    // written 71 11 8E EE.
    zlib.push_back(static_cast<std::uint8_t>(length & 0xFF));
    zlib.push_back(static_cast<std::uint8_t>(length >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~length & 0xFF));
    zlib.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFF));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    if (last) break;
  }
  // Adler-32 over the bytes before they were cut into blocks, filter bytes included. Reducing at
  // each step keeps both sums under 65521, so b fits the upper half below.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(zlib, (b << 16) | a);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return out;
}
