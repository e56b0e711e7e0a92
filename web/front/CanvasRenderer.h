// Draws the widget tree on the page's canvas through its 2D context: the portrait canvas scaled into
// the element and letterboxed, every active graphic in drawing order (Canvas::DrawList) with the
// CanvasGroups' alpha, the masks' clipping, the controls' state tints and the focused field's caret.
// Pictures go to the page once as PNG bytes, which the browser decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/ui/Canvas.h"
#include "platform/ui/Geometry.h"

class Image;
class InputField;
class PageText;
class Text;
struct Texture;

class CanvasRenderer {
 public:
  explicit CanvasRenderer(PageText& text);
  ~CanvasRenderer();

  // The screen's size in pixels (Screen::SetSize) from the canvas element.
  void SyncScreenSize();
  void Draw();

  Color letterboxColor{0, 0, 0, 1};
  Color canvasColor{0.11f, 0.118f, 0.133f, 1};

 private:
  struct Picture {
    std::weak_ptr<const Texture> source;
    int id = 0;
    long long lastUsed = 0;
  };

  void DrawObject(const Canvas::Drawn& drawn);
  void DrawImage(const Image& image, const Canvas::Drawn& drawn, Color color);
  void DrawText(const Text& text, const Canvas::Drawn& drawn, Color color);
  void DrawCaret(const InputField& field, const Text& text, const Canvas::Drawn& drawn, Color color);
  bool SetClip(const Canvas::Drawn& drawn);
  Vector2 ToPixels(Vector2 canvasPoint) const;
  // The page's id of the picture, sent to the page the first time.
  int PictureId(const std::shared_ptr<const Texture>& texture);
  void ForgetUnusedPictures();

  PageText& text_;
  Rect canvasPixels_;
  float scale_ = 1;
  int outputHeight_ = 0;
  long long frame_ = 0;
  int nextPicture_ = 1;
  std::unordered_map<const Texture*, Picture> pictures_;
};
