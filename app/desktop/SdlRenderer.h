// Draws the widget tree into an SDL renderer: the portrait canvas scaled into the output and
// letterboxed, every active graphic in the event system's drawing order (Canvas::DrawList), with the
// CanvasGroups' alpha, the masks' clipping, the controls' state tints and the focused field's caret.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/desktop/SdlTextCache.h"
#include "app/desktop/SdlTextureCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Geometry.h"

class Image;
class InputField;
class Text;

class SdlRenderer {
 public:
  // `text` may be none: texts are then left out. Not owned.
  SdlRenderer(SDL_Renderer* renderer, SdlTextCache* text);

  // The screen's size in pixels (Screen::SetSize) from the renderer's output.
  void SyncScreenSize();
  // Draws a whole frame into the back buffer; the caller presents it. Unless `force`d, a frame that
  // would look exactly like the one drawn before is not drawn again (returns false): an idle window
  // costs next to nothing.
  bool Draw(bool force = true);
  // Draws the branch under `root` alone (off-screen canvases included) into the back buffer.
  void DrawBranch(GameObject& root);
  // Writes the back buffer as drawn (call before presenting) to a PNG file.
  bool SaveScreenshot(const std::string& path);

  // Outside the canvas, and behind everything on it.
  Color letterboxColor{0, 0, 0, 1};
  Color canvasColor{0.11f, 0.118f, 0.133f, 1};

 private:
  // A digest of everything a frame's look depends on.
  std::uint64_t Signature(const std::vector<Canvas::Drawn>& list) const;
  void DrawEntries(const std::vector<Canvas::Drawn>& list);
  void DrawObject(const Canvas::Drawn& drawn);
  void DrawImage(const Image& image, const Canvas::Drawn& drawn, Color color);
  void DrawText(const Text& text, const Canvas::Drawn& drawn, Color color);
  void DrawCaret(const InputField& field, const Text& text, const Canvas::Drawn& drawn, Color color);
  bool SetClip(const Canvas::Drawn& drawn);
  SDL_FPoint ToPixels(Vector2 canvasPoint) const;

  SDL_Renderer* renderer_;
  SdlTextCache* text_;
  SdlTextureCache textures_;
  Rect canvasPixels_;
  float scale_ = 1;
  int outputHeight_ = 0;
  std::uint64_t lastSignature_ = 0;
  bool drawnOnce_ = false;
};
