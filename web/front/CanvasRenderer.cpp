/*
 * Draws the UI's draw list on the page's canvas through small JavaScript calls. Draw first takes
 * over the canvas size and scale, then for each object sets a clip and draws its graphics as
 * textured quads, text lines and a caret. Positions stay in canvas units, with y growing upwards,
 * until ToPixels turns them into page pixels. Textures are sent to the page once and named by id
 * afterwards; the frame counter decides when an unused one is dropped.
 */
#include "web/front/CanvasRenderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RenderLook.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "web/front/PageText.h"

namespace {

using namespace RenderLook;

// A picture not drawn for this many frames is dropped by the page and sent again when it comes back.
constexpr long long kUnusedFrames = 600;

// The bodies of these EM_JS functions are JavaScript. Numbers arrive as values, but strings and
// bytes arrive as addresses in the module's memory, so the body has to read them during the call.
EM_JS(int, JsCanvasWidth, (), { return MorvanePage.canvas.pixelWidth(); });
EM_JS(int, JsCanvasHeight, (), { return MorvanePage.canvas.pixelHeight(); });
EM_JS(double, JsNowMs, (), { return performance.now(); });
EM_JS(void, JsBegin,
      (float lr, float lg, float lb, float x, float y, float w, float h, float cr, float cg, float cb),
      { MorvanePage.canvas.begin([ lr, lg, lb ], x, y, w, h, [ cr, cg, cb ]); });
EM_JS(void, JsClip, (float x, float y, float w, float h), { MorvanePage.canvas.clip(x, y, w, h); });
// `slice` copies the PNG bytes, so the page's picture doesn't depend on the texture's memory
// afterwards.
EM_JS(void, JsPicture, (int id, const char* name, const std::uint8_t* png, int length), {
  MorvanePage.canvas.picture(id, UTF8ToString(name), HEAPU8.slice(png, png + length));
});
EM_JS(void, JsForgetPicture, (int id), { MorvanePage.canvas.forgetPicture(id); });
// Corners in page pixels: top left, top right, bottom left. Picture 0 fills with the colour alone.
EM_JS(void, JsQuad,
      (int id, float sx, float sy, float sw, float sh, float ax, float ay, float bx, float by, float cx, float cy,
       float r, float g, float b, float a),
      { MorvanePage.canvas.quad(id, sx, sy, sw, sh, ax, ay, bx, by, cx, cy, r, g, b, a); });
// Takes a length in bytes because a line is a piece of a longer string and has no terminating zero
// of its own.
EM_JS(void, JsText,
      (const char* text, int length, float x, float baseline, float pixelSize, float r, float g, float b, float a),
      { MorvanePage.canvas.text(UTF8ToString(text, length), x, baseline, pixelSize, r, g, b, a); });
EM_JS(void, JsEnd, (), { MorvanePage.canvas.end(); });

}  // namespace

CanvasRenderer::CanvasRenderer(PageText& text) : text_(text) {}

// The page holds its pictures by id, so they have to be released there before the map of ids goes.
CanvasRenderer::~CanvasRenderer() {
  for (const auto& [texture, picture] : pictures_) JsForgetPicture(picture.id);
}

// A canvas that reports no size is ignored, and Screen keeps the size it had.
void CanvasRenderer::SyncScreenSize() {
  const int w = JsCanvasWidth(), h = JsCanvasHeight();
  if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::SetSize(w, h);
}

// Flips y: with a scale of 2, no offset and an output 100 pixels high, a y of 10 lands at 100 - 20
// = 80.
Vector2 CanvasRenderer::ToPixels(Vector2 p) const {
  return {canvasPixels_.x + p.x * scale_, static_cast<float>(outputHeight_) - (canvasPixels_.y + p.y * scale_)};
}

// Returns the page's id for a texture, sending the picture when the page doesn't hold it. Ids must
// not be 0, which JsQuad takes as plain colour.
int CanvasRenderer::PictureId(const std::shared_ptr<const Texture>& texture) {
  auto it = pictures_.find(texture.get());
  // The same address may belong to a new Texture once the old one is gone.
  if (it != pictures_.end() && it->second.source.lock() != texture) {
    JsForgetPicture(it->second.id);
    pictures_.erase(it);
    it = pictures_.end();
  }
  if (it == pictures_.end()) {
    // The entry refers to the texture weakly, so the cache doesn't keep it alive.
    Picture picture{texture, nextPicture_++, frame_};
    JsPicture(picture.id, texture->name.c_str(), texture->png.data(), static_cast<int>(texture->png.size()));
    it = pictures_.emplace(texture.get(), picture).first;
  }
  // Marks the picture as used in this frame, which puts off its removal by ForgetUnusedPictures.
  it->second.lastUsed = frame_;
  return it->second.id;
}

void CanvasRenderer::ForgetUnusedPictures() {
  // Looks only at every sixtieth frame, so a picture can outstay its limit a little: one last used
  // in frame 5 is kept at frame 600 (605 >= 600) and dropped at 660.
  if (frame_ % 60 != 0) return;
  std::erase_if(pictures_, [&](const auto& entry) {
    const Picture& picture = entry.second;
    // A picture whose texture is gone is dropped at this check however recently it was drawn.
    if (!picture.source.expired() && picture.lastUsed + kUnusedFrames >= frame_) return false;
    JsForgetPicture(picture.id);
    return true;
  });
}

void CanvasRenderer::Draw() {
  // Comes first so that the rectangle, scale and height read below belong to the present canvas
  // size.
  SyncScreenSize();
  const std::vector<Canvas::Drawn> list = Canvas::DrawList();
  // ToPixels works from these three values, so they must be set before its first use in the frame.
  canvasPixels_ = Screen::canvasPixelRect();
  scale_ = Screen::canvasScale();
  outputHeight_ = Screen::height();
  const Vector2 topLeft = ToPixels({0, Screen::kCanvasHeight});
  JsBegin(letterboxColor.r, letterboxColor.g, letterboxColor.b, topLeft.x, topLeft.y, Screen::kCanvasWidth * scale_,
          Screen::kCanvasHeight * scale_, canvasColor.r, canvasColor.g, canvasColor.b);
  for (const Canvas::Drawn& drawn : list) {
    if (!drawn.rectTransform || drawn.groupAlpha <= 0.001f) continue;
    if (!SetClip(drawn)) continue;
    DrawObject(drawn);
  }
  JsEnd();
  ++frame_;
  ForgetUnusedPictures();
  text_.EndFrame();
}

// Sets the page's clip for one object, or returns false when nothing of it could show, and Draw
// then skips it.
bool CanvasRenderer::SetClip(const Canvas::Drawn& drawn) {
  // Nothing shows outside the canvas, so the bars stay clean.
  const Rect area = drawn.clip ? drawn.clip->Intersection(Screen::canvasRect()) : Screen::canvasRect();
  if (area.width <= 0 || area.height <= 0) return false;
  // An object with no width is let through, as DrawText can still draw from such a rectangle,
  // unlike DrawImage.
  if (drawn.worldRect.Intersection(area).width <= 0 && drawn.worldRect.width > 0) return false;
  // The top edge is the larger y on the canvas but the smaller one on the page, so `a` is the
  // upper left corner in pixels.
  const Vector2 a = ToPixels({area.xMin(), area.yMax()});
  const Vector2 b = ToPixels({area.xMax(), area.yMin()});
  if (b.x <= a.x || b.y <= a.y) return false;
  JsClip(a.x, a.y, b.x - a.x, b.y - a.y);
  return true;
}

void CanvasRenderer::DrawObject(const Canvas::Drawn& drawn) {
  for (const Graphic* graphic : drawn.object->GetComponents<Graphic>()) {
    if (!graphic->enabled()) continue;
    Color color = graphic->color;
    // The group's alpha multiplies the graphic's own, so 0.5 in a group at 0.5 draws at 0.25.
    color.a *= drawn.groupAlpha;
    if (const Selectable* control = TintingControl(*graphic)) {
      color = Multiply(color, StateTint(control->currentSelectionState()));
    }
    if (const auto* image = dynamic_cast<const Image*>(graphic)) {
      DrawImage(*image, drawn, color);
    } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
      if (UnderDisabledControl(drawn.object)) color.a *= kDisabledTextAlpha;
      DrawText(*text, drawn, color);
      // Drawn after the text and apart from it: DrawText returns early for an empty text, yet an
      // empty focused field still gets its caret.
      if (const InputField* field = EventSystem::focused(); field && field->textComponent.get() == text) {
        DrawCaret(*field, *text, drawn, color);
      }
    }
  }
}

void CanvasRenderer::DrawImage(const Image& image, const Canvas::Drawn& drawn, Color color) {
  if (color.a <= 0.001f) return;
  Rect r = drawn.worldRect;
  if (r.width <= 0 || r.height <= 0) return;
  // Without a sprite texture the picture stays 0 and the rectangle is filled with the colour.
  int picture = 0;
  float sx = 0, sy = 0, sw = 0, sh = 0;
  if (image.sprite && image.sprite->texture) {
    const Sprite& sprite = *image.sprite;
    // A texture with no picture data draws nothing, rather than a block of colour.
    if (sprite.texture->png.empty()) return;
    picture = PictureId(sprite.texture);
    const float tw = static_cast<float>(sprite.texture->width), th = static_cast<float>(sprite.texture->height);
    // A sprite without a size of its own stands for the whole texture.
    sw = sprite.width > 0 ? sprite.width : tw;
    sh = sprite.height > 0 ? sprite.height : th;
    // Sprite rectangles count from the texture's lower-left corner; the page's pictures from the top.
    sx = sprite.x;
    // In a texture 100 high, a sprite at y 10 with height 20 starts 70 from the top.
    sy = th - (sprite.y + sh);
    if (image.preserveAspect && sw > 0 && sh > 0) {
      // The smaller ratio keeps the whole sprite inside. A 20 by 20 sprite in a 100 by 50
      // rectangle gets 2.5 and becomes 50 by 50; a pivot of 0.5 then moves it 25 to the right, in
      // the middle.
      const float fit = std::min(r.width / sw, r.height / sh);
      const Vector2 size{sw * fit, sh * fit};
      const Vector2 pivot = drawn.rectTransform->pivot;
      r = {r.x + (r.width - size.x) * pivot.x, r.y + (r.height - size.y) * pivot.y, size.x, size.y};
    }
  }
  // Top left, top right and bottom left on the canvas, turned about the pivot when the rectangle is.
  Vector2 corners[3] = {{r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMin()}};
  if (const float degrees = TotalRotation(drawn.rectTransform); std::fabs(degrees) > 0.01f) {
    // The pivot comes from the full rectangle, not from `r`, which preserveAspect may have shrunk.
    const Rect world = drawn.worldRect;
    const Vector2 pivot{world.x + world.width * drawn.rectTransform->pivot.x,
                        world.y + world.height * drawn.rectTransform->pivot.y};
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    for (Vector2& corner : corners) {
      const Vector2 d = corner - pivot;
      corner = pivot + Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
    }
  }
  // Converted only after the turn, which is worked out with y growing upwards. Three corners are
  // enough, as the fourth follows from them.
  const Vector2 a = ToPixels(corners[0]), b = ToPixels(corners[1]), c = ToPixels(corners[2]);
  JsQuad(picture, sx, sy, sw, sh, a.x, a.y, b.x, b.y, c.x, c.y, color.r, color.g, color.b, color.a);
}

void CanvasRenderer::DrawText(const Text& text, const Canvas::Drawn& drawn, Color color) {
  if (text.text.empty() || color.a <= 0.001f || text.fontSize <= 0) return;
  const Rect r = drawn.worldRect;
  const Rect local = drawn.rectTransform->rect();
  const float scaleX = local.width > 0 ? r.width / local.width : 1;
  const float scaleY = local.height > 0 ? r.height / local.height : 1;
  // Laid out at the unscaled size and width, so an object's scale doesn't change where its lines
  // break; a width of 0 is passed when the text doesn't wrap. The scales are applied to the result
  // below.
  const PageText::Layout& layout = text_.Lay(text.text, text.fontSize, text.wrap ? local.width : 0);
  if (layout.lines.empty()) return;
  const float pixelSize = static_cast<float>(text.fontSize) * scale_ * scaleY;
  const float lineHeight = layout.lineHeight * scaleY;  // canvas units
  const float block = lineHeight * static_cast<float>(layout.lines.size());
  // A fraction of 0 puts the block at the top edge, 1 at the bottom. At 0.5, a block of 40 in a
  // height of 100 starts 30 below the top.
  const float top = r.yMax() - (r.height - block) * AnchorFractionDown(text.alignment);
  const float alignX = AnchorFractionX(text.alignment);
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    const float lineTop = top - lineHeight * static_cast<float>(i);
    // Skips lines wholly above or below the canvas and lines with no characters; `i` still counts
    // them, so the others keep their places.
    if (lineTop - lineHeight > Screen::kCanvasHeight || lineTop < 0 || line.end <= line.begin) continue;
    // Gives the line's top left. The page wants the baseline, which lies the ascent further down,
    // hence the addition to y.
    const Vector2 at = ToPixels({r.x + (r.width - line.width * scaleX) * alignX, lineTop});
    JsText(text.text.data() + line.begin, static_cast<int>(line.end - line.begin), at.x,
           at.y + PageText::kAscent * pixelSize, pixelSize, color.r, color.g, color.b, color.a);
  }
}

void CanvasRenderer::DrawCaret(const InputField& field, const Text& text, const Canvas::Drawn& drawn, Color color) {
  // The caret shows during even blink periods of the page's clock and is hidden during odd ones.
  if (static_cast<long long>(JsNowMs() / kCaretBlinkMs) % 2 != 0) return;
  const Rect r = drawn.worldRect;
  const Rect local = drawn.rectTransform->rect();
  const float scaleX = local.width > 0 ? r.width / local.width : 1;
  const float scaleY = local.height > 0 ? r.height / local.height : 1;
  const int fontSize = std::max(1, text.fontSize);
  const PageText::Layout& layout = text_.Lay(text.text, fontSize, text.wrap ? local.width : 0);
  const float lineHeight = PageText::kLineHeight * static_cast<float>(fontSize) * scaleY;
  // An empty text counts as one line, which gives the caret a height and a place.
  const size_t lines = std::max<size_t>(1, layout.lines.size());
  const float block = lineHeight * static_cast<float>(lines);
  const float top = r.yMax() - (r.height - block) * AnchorFractionDown(text.alignment);
  const size_t offset = ByteOffsetOfCharacter(text.text, field.caretPosition());
  size_t row = 0;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    // The last line that begins at or before the caret wins: with lines beginning at 0, 6 and 12,
    // an offset of 8 gives row 1, and so does 6.
    if (layout.lines[i].begin <= offset) row = i;
  }
  float lineWidth = 0, before = 0;
  if (row < layout.lines.size()) {
    const TextLine& line = layout.lines[row];
    lineWidth = line.width * scaleX;
    // The caret may stand past the line's last drawn byte; it is then held at the line's end,
    // which also keeps the piece measured below inside the line.
    const size_t upTo = std::clamp(offset, line.begin, line.end);
    before = text_.Width(std::string_view(text.text).substr(line.begin, upTo - line.begin), fontSize) * scaleX;
  }
  const float x = r.x + (r.width - lineWidth) * AnchorFractionX(text.alignment) + before;
  const float lineTop = top - lineHeight * static_cast<float>(row);
  // At least 1.5 page pixels wide, worked out in pixels and divided back into canvas units because
  // ToPixels multiplies by the scale again. At scale 1 a font size of 20 gives 1.4, raised to 1.5,
  // and 40 gives 2.8.
  const float width = std::max(1.5f, static_cast<float>(fontSize) * 0.07f * scale_) / scale_;
  // The bar runs from 10% to 90% of the line's height, so it stays clear of the neighbouring
  // lines.
  const Vector2 a = ToPixels({x - width / 2, lineTop - lineHeight * 0.1f});
  const Vector2 b = ToPixels({x + width / 2, lineTop - lineHeight * 0.1f});
  const Vector2 c = ToPixels({x - width / 2, lineTop - lineHeight * 0.9f});
  // Picture 0 fills the bar with the text's colour, at an alpha of 0.8 or more however faint the
  // text is.
  JsQuad(0, 0, 0, 0, 0, a.x, a.y, b.x, b.y, c.x, c.y, color.r, color.g, color.b, std::max(color.a, 0.8f));
}
