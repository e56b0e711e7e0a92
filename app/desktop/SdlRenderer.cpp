/*
 * Paints a list of canvas objects with SDL, in list order. Draw takes the list for the whole
 * screen and compares its digest with the previous one to skip an unchanged frame, while
 * DrawBranch takes the list for one branch and always paints. Both end in DrawEntries, which
 * stores the canvas position and scale that ToPixels relies on, clears the output, then clips and
 * draws one object after another. Canvas coordinates have y pointing up and SDL's point down;
 * ToPixels is where the two meet. Texts and their caret are laid out by the same text cache, so
 * that the caret lands between the right letters.
 */
#include "app/desktop/SdlRenderer.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "platform/log/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RenderLook.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

using namespace RenderLook;

// Clamps before scaling, since a value outside 0 to 1 would not fit in a byte. 0.5 gives 127.5,
// which rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlTextCache* text)
    : renderer_(renderer), text_(text), textures_(renderer) {}

void SdlRenderer::SyncScreenSize() {
  int w = 0, h = 0;
  // Sets the size only when it is valid and different, so an output that reports zero leaves the
  // last good size in place.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0 &&
      (w != Screen::width() || h != Screen::height())) {
    Screen::SetSize(w, h);
  }
}

// Uses the values DrawEntries stored, so it is only right after those are set. With the canvas at
// (0, 100), a scale of 2 and an output 1000 high, the point (10, 50) lands at x = 20 and y = 1000
// - (100 + 100) = 800.
SDL_FPoint SdlRenderer::ToPixels(Vector2 p) const {
  return {canvasPixels_.x + p.x * scale_, static_cast<float>(outputHeight_) - (canvasPixels_.y + p.y * scale_)};
}

// Mixes the list into one 64-bit number, in drawing order, so a changed order changes the result
// too. Objects, sprites and textures count by address, so pixels altered in place under the same
// texture go unnoticed. A new property that affects drawing has to be mixed in here as well, or
// Draw(false) will go on showing the old frame.
std::uint64_t SdlRenderer::Signature(const std::vector<Canvas::Drawn>& list) const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 1099511628211ull;
  };
  auto real = [&mix](float v) { mix(std::bit_cast<std::uint32_t>(v)); };
  auto rect = [&real](const Rect& r) {
    real(r.x);
    real(r.y);
    real(r.width);
    real(r.height);
  };
  auto colour = [&real](const Color& c) {
    real(c.r);
    real(c.g);
    real(c.b);
    real(c.a);
  };
  mix(static_cast<std::uint64_t>(Screen::width()) << 32 | static_cast<std::uint32_t>(Screen::height()));
  for (const Canvas::Drawn& drawn : list) {
    if (!drawn.rectTransform) continue;
    mix(reinterpret_cast<std::uintptr_t>(drawn.object));
    rect(drawn.worldRect);
    if (drawn.clip) rect(*drawn.clip);
    real(drawn.groupAlpha);
    for (const Graphic* graphic : drawn.object->GetComponents<Graphic>()) {
      if (!graphic->enabled()) continue;
      mix(reinterpret_cast<std::uintptr_t>(graphic));
      colour(graphic->color);
      if (const Selectable* control = TintingControl(*graphic))
        mix(static_cast<int>(control->currentSelectionState()) + 1);
      if (const auto* image = dynamic_cast<const Image*>(graphic)) {
        mix(reinterpret_cast<std::uintptr_t>(image->sprite.get()));
        if (image->sprite) {
          mix(reinterpret_cast<std::uintptr_t>(image->sprite->texture.get()));
          rect({image->sprite->x, image->sprite->y, image->sprite->width, image->sprite->height});
        }
        mix(image->preserveAspect);
        real(TotalRotation(drawn.rectTransform));
      } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
        mix(std::hash<std::string>{}(text->text));
        // Packs three settings into one number: the size from bit 8 up, the alignment from bit 1
        // and wrapping in bit 0.
        mix(static_cast<std::uint64_t>(text->fontSize) << 8 | static_cast<std::uint64_t>(text->alignment) << 1 |
            (text->wrap ? 1 : 0));
        // The unscaled rectangle matters besides worldRect, because DrawText wraps by its width
        // and derives its scale from its height.
        rect(drawn.rectTransform->rect());
        mix(UnderDisabledControl(drawn.object));
      }
    }
  }
  if (const InputField* field = EventSystem::focused()) {
    mix(reinterpret_cast<std::uintptr_t>(field));
    mix(static_cast<std::uint64_t>(field->caretPosition()));
    // The blink phase is 0 or 1, so an otherwise idle window is redrawn whenever the caret appears
    // or disappears.
    mix((SDL_GetTicks() / kCaretBlinkMs) % 2);
  }
  return h;
}

bool SdlRenderer::Draw(bool force) {
  SyncScreenSize();
  const std::vector<Canvas::Drawn> list = Canvas::DrawList();
  const std::uint64_t signature = Signature(list);
  // The first frame has no predecessor, so drawnOnce_ makes sure it is painted whatever its
  // digest.
  const bool same = drawnOnce_ && signature == lastSignature_;
  lastSignature_ = signature;
  drawnOnce_ = true;
  // The caches count drawn frames only, so an idle stretch does not evict what is on the screen.
  if (same && !force) return false;
  DrawEntries(list);
  return true;
}

void SdlRenderer::DrawBranch(GameObject& root) {
  SyncScreenSize();
  DrawEntries(Canvas::DrawList(root));
}

void SdlRenderer::DrawEntries(const std::vector<Canvas::Drawn>& list) {
  // These three must be set before the first ToPixels call below.
  canvasPixels_ = Screen::canvasPixelRect();
  scale_ = Screen::canvasScale();
  outputHeight_ = Screen::height();

  // A clip left from an earlier frame would limit the filling of the canvas.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const SDL_Color bars = ToSdl(letterboxColor);
  SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
  SDL_RenderClear(renderer_);
  const SDL_FPoint topLeft = ToPixels({0, Screen::kCanvasHeight});
  const SDL_FRect canvas{topLeft.x, topLeft.y, Screen::kCanvasWidth * scale_, Screen::kCanvasHeight * scale_};
  const SDL_Color back = ToSdl(canvasColor);
  SDL_SetRenderDrawColor(renderer_, back.r, back.g, back.b, 255);
  // Opaque, so written over what is there rather than blended with it: the same pixels at a fraction of
  // the work for the software renderer.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRectF(renderer_, &canvas);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  for (const Canvas::Drawn& drawn : list) {
    // Objects that are all but transparent are skipped before any clip or texture work.
    if (!drawn.rectTransform || drawn.groupAlpha <= 0.001f) continue;
    if (!SetClip(drawn)) continue;
    DrawObject(drawn);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);

  textures_.EndFrame();
  if (text_) text_->EndFrame();
}

// Limits drawing to the object's mask and the canvas, and returns false when nothing of it could
// show, in which case the caller skips the object and the old clip stays set.
bool SdlRenderer::SetClip(const Canvas::Drawn& drawn) {
  // Nothing shows outside the canvas, so the bars stay clean.
  Rect area = drawn.clip ? drawn.clip->Intersection(Screen::canvasRect()) : Screen::canvasRect();
  if (area.width <= 0 || area.height <= 0) return false;
  if (drawn.worldRect.Intersection(area).width <= 0 && drawn.worldRect.width > 0) return false;
  const SDL_FPoint a = ToPixels({area.xMin(), area.yMax()});
  const SDL_FPoint b = ToPixels({area.xMax(), area.yMin()});
  // Rounds outwards so that partly covered pixels are kept: an edge span from 10.4 to 20.2 becomes
  // 10 to 21.
  const int x0 = static_cast<int>(std::floor(a.x)), y0 = static_cast<int>(std::floor(a.y));
  const int x1 = static_cast<int>(std::ceil(b.x)), y1 = static_cast<int>(std::ceil(b.y));
  if (x1 <= x0 || y1 <= y0) return false;
  const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &clip);
  return true;
}

void SdlRenderer::DrawObject(const Canvas::Drawn& drawn) {
  for (const Graphic* graphic : drawn.object->GetComponents<Graphic>()) {
    if (!graphic->enabled()) continue;
    Color color = graphic->color;
    // Alpha is multiplied up in steps: the graphic's own, the group's, the control's state tint,
    // and for texts the fading under a disabled control. A graphic of 0.8 in a group of 0.5 starts
    // at 0.4.
    color.a *= drawn.groupAlpha;
    if (const Selectable* control = TintingControl(*graphic))
      color = Multiply(color, StateTint(control->currentSelectionState()));
    if (const auto* image = dynamic_cast<const Image*>(graphic)) {
      DrawImage(*image, drawn, color);
    } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
      if (UnderDisabledControl(drawn.object)) color.a *= kDisabledTextAlpha;
      DrawText(*text, drawn, color);
      // The caret belongs to the focused field's text component alone, and comes after the text so
      // that it lies on top.
      if (const InputField* field = EventSystem::focused(); field && field->textComponent.get() == text) {
        DrawCaret(*field, *text, drawn, color);
      }
    }
  }
}

// Builds a quad from the rectangle, the sprite's part of the texture and the rotation. An image
// without a sprite or texture is filled with its plain colour.
void SdlRenderer::DrawImage(const Image& image, const Canvas::Drawn& drawn, Color color) {
  if (color.a <= 0.001f) return;
  Rect r = drawn.worldRect;
  if (r.width <= 0 || r.height <= 0) return;

  SDL_Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (image.sprite && image.sprite->texture) {
    const Sprite& sprite = *image.sprite;
    texture = textures_.Get(sprite.texture);
    // A picture that does not decode shows as nothing rather than as a blank box (it was warned about).
    if (!texture) return;
    const float tw = static_cast<float>(sprite.texture->width), th = static_cast<float>(sprite.texture->height);
    // A sprite width or height of zero stands for the texture's full size.
    const float sw = sprite.width > 0 ? sprite.width : tw, sh = sprite.height > 0 ? sprite.height : th;
    if (texture && tw > 0 && th > 0) {
      // Sprite rectangles count from the texture's lower-left corner; texture rows from the top.
      u0 = sprite.x / tw;
      u1 = (sprite.x + sw) / tw;
      // The vertical axis is turned over: in a texture 100 high, a sprite at y = 0 and 25 high
      // gets v0 = 0.75 and v1 = 1, the bottom quarter.
      v0 = 1 - (sprite.y + sh) / th;
      v1 = 1 - sprite.y / th;
    }
    if (image.preserveAspect && sw > 0 && sh > 0) {
      // The smaller ratio makes the whole sprite fit: 50 x 50 in a rectangle of 200 x 100 takes
      // min(4, 2) = 2 and becomes 100 x 100. The spare width of 100 is shared out by the pivot, so
      // 0.5 moves it 50 to the right.
      const float fit = std::min(r.width / sw, r.height / sh);
      const Vector2 size{sw * fit, sh * fit};
      const Vector2 pivot = drawn.rectTransform->pivot;
      r = {r.x + (r.width - size.x) * pivot.x, r.y + (r.height - size.y) * pivot.y, size.x, size.y};
    }
  }

  // Corners on the canvas, turned about the pivot when the rectangle is rotated.
  Vector2 corners[4] = {{r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}, {r.xMin(), r.yMin()}};
  const float degrees = TotalRotation(drawn.rectTransform);
  const bool rotated = std::fabs(degrees) > 0.01f;
  if (rotated) {
    // The pivot comes from the full rectangle, not from `r`, which preserveAspect may have shrunk.
    const Rect world = drawn.worldRect;
    const Vector2 pivot{world.x + world.width * drawn.rectTransform->pivot.x,
                        world.y + world.height * drawn.rectTransform->pivot.y};
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    for (Vector2& corner : corners) {
      const Vector2 d = corner - pivot;
      // With y pointing up, a positive angle turns anticlockwise: at 90 degrees an offset of (1,
      // 0) becomes (0, 1).
      corner = pivot + Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
    }
  }
  const SDL_Color tint = ToSdl(color);
  // In the same order as the corners: top left, top right, bottom right, bottom left. Vertices 0
  // and 2 are therefore opposite corners, which the plain rectangle below depends on.
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = {ToPixels(corners[i]), tint, uv[i]};
  if (!texture && tint.a == 255 && !rotated) {
    // A plain opaque rectangle is written over what is below, as the canvas's back is, and covers the
    // pixels the two triangles would.
    const SDL_FRect rect{vertices[0].position.x, vertices[0].position.y,
                         vertices[2].position.x - vertices[0].position.x,
                         vertices[2].position.y - vertices[0].position.y};
    SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &rect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  // Two triangles sharing the diagonal from top left to bottom right.
  static constexpr int kIndices[6] = {0, 1, 2, 2, 3, 0};
  SDL_RenderGeometry(renderer_, texture, vertices, 4, kIndices, 6);
}

// Lines are broken in canvas units at the text's own size, then drawn from pictures made at the
// final pixel size, so letters stay sharp and the line breaks do not move when the window is
// resized.
void SdlRenderer::DrawText(const Text& text, const Canvas::Drawn& drawn, Color color) {
  if (!text_ || text.text.empty() || color.a <= 0.001f || text.fontSize <= 0) return;
  const Rect r = drawn.worldRect;
  const Rect local = drawn.rectTransform->rect();
  const float scaleY = local.height > 0 ? r.height / local.height : 1;
  const SdlTextCache::Layout& layout = text_->Lay(text.text, text.fontSize, text.wrap ? local.width : 0);
  if (layout.lines.empty()) return;

  // Size 30 at a canvas scale of 1.5 asks for 45 pixels. The lower bound keeps a tiny window from
  // asking for size 0.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale_ * scaleY)));
  const float lineHeight = layout.lineHeight * scaleY;  // canvas units
  const float block = lineHeight * static_cast<float>(layout.lines.size());
  // The spare height is divided by the anchor: two lines of 20 in a rectangle of 100 leave 60, and
  // a fraction of 0.5 starts the block 30 below the top edge.
  const float top = r.yMax() - (r.height - block) * AnchorFractionDown(text.alignment);
  const float alignX = AnchorFractionX(text.alignment);
  const SDL_Color tint = ToSdl(color);

  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const SdlTextCache::Line& line = layout.lines[i];
    const float lineTop = top - lineHeight * static_cast<float>(i);
    // Lines wholly above or below the canvas are passed over before a picture is made for them.
    if (lineTop - lineHeight > Screen::kCanvasHeight || lineTop < 0) continue;
    const SdlTextCache::LinePicture picture =
        text_->Picture(renderer_, std::string_view(text.text).substr(line.begin, line.end - line.begin), pixelSize);
    if (!picture.texture) continue;
    const SDL_FPoint at = ToPixels({r.x, lineTop});
    const float width = static_cast<float>(picture.width);
    // Aligned by the picture's real width: 100 pixels in a rectangle of 300 with a fraction of 0.5
    // start 100 from its left edge.
    const SDL_FRect target{at.x + (r.width * scale_ - width) * alignX, at.y, width, static_cast<float>(picture.height)};
    // Line pictures are white and shared between texts, so the colour has to be set again before
    // each copy.
    SDL_SetTextureColorMod(picture.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(picture.texture, tint.a);
    SDL_RenderCopyF(renderer_, picture.texture, nullptr, &target);
  }
}

// Shows the caret during even blink phases. The row and height are worked out as in DrawText; a
// change to the layout there has to be made here too.
void SdlRenderer::DrawCaret(const InputField& field, const Text& text, const Canvas::Drawn& drawn, Color color) {
  if (!text_ || (SDL_GetTicks() / kCaretBlinkMs) % 2 != 0) return;
  const Rect r = drawn.worldRect;
  const Rect local = drawn.rectTransform->rect();
  const float scaleX = local.width > 0 ? r.width / local.width : 1;
  const float scaleY = local.height > 0 ? r.height / local.height : 1;
  const int fontSize = std::max(1, text.fontSize);
  const SdlTextCache::Layout& layout = text_->Lay(text.text, fontSize, text.wrap ? local.width : 0);
  const float lineHeight = layout.lineHeight * scaleY;
  // An empty text may have no lines, yet the caret needs the height of one to stand in.
  const size_t lines = std::max<size_t>(1, layout.lines.size());
  const float block = lineHeight * static_cast<float>(lines);
  const float top = r.yMax() - (r.height - block) * AnchorFractionDown(text.alignment);

  // The caret counts characters and the lines count bytes, which differ once a character takes
  // more than one byte in UTF-8.
  const size_t offset = ByteOffsetOfCharacter(text.text, field.caretPosition());
  size_t row = 0;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    // The last line that begins at or before the caret wins: with lines beginning at 0, 6 and 12,
    // offset 6 is on the second line, so a caret at a break shows at the start of the next one.
    if (layout.lines[i].begin <= offset) row = i;
  }
  float lineWidth = 0, before = 0;
  if (row < layout.lines.size()) {
    const SdlTextCache::Line& line = layout.lines[row];
    lineWidth = line.width * scaleX;
    // Characters dropped at a line break lie past line.end, and a caret among them is held at the
    // end of the line.
    const size_t upTo = std::clamp(offset, line.begin, line.end);
    before = text_->Width(std::string_view(text.text).substr(line.begin, upTo - line.begin), fontSize) * scaleX;
  }
  const float x = r.x + (r.width - lineWidth) * AnchorFractionX(text.alignment) + before;
  const float lineTop = top - lineHeight * static_cast<float>(row);
  const SDL_FPoint a = ToPixels({x, lineTop - lineHeight * 0.1f});
  const SDL_FPoint b = ToPixels({x, lineTop - lineHeight * 0.9f});
  // Size 30 at scale 1 gives a bar 2.1 pixels wide; small texts keep at least 1.5 so that it
  // remains visible.
  const float width = std::max(1.5f, static_cast<float>(fontSize) * 0.07f * scale_);
  // Keeps the caret readable where the text itself is faint.
  const SDL_Color tint = ToSdl(color.WithAlpha(std::max(color.a, 0.8f)));
  SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
  const SDL_FRect caret{a.x - width / 2, a.y, width, b.y - a.y};
  SDL_RenderFillRectF(renderer_, &caret);
}

bool SdlRenderer::SaveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  // Copies the pixels back from the renderer, which SDL only vouches for before the frame is
  // presented. PNG writing is tried only if the copy worked, and the surface is freed either way.
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
  if (ok) ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) Log::Warning(fmt::format("The screenshot \"{}\" was not saved: {}", path, SDL_GetError()));
  SDL_FreeSurface(surface);
  return ok;
}
