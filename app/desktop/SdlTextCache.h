// Texts for the window: DejaVu Sans through SDL2_ttf, lines broken at spaces to a width in canvas
// units, and the pictures of those lines at the window's pixel size, kept while they are drawn.
// It is also the measurer the layout asks (Text::SetMeasurer), so layout and drawing agree.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/LineBreaker.h"
#include "platform/ui/Text.h"

class SdlTextCache final : public ITextMeasurer {
 public:
  using Line = TextLine;
  struct Layout {
    std::vector<Line> lines;
    float lineHeight = 0;
    Vector2 size;
  };
  struct LinePicture {
    SDL_Texture* texture = nullptr;  // white on transparent, tinted when drawn; none for an empty line
    int width = 0;
    int height = 0;
  };

  // The first font file found in `fontDirs` (":"-separated folders); none when there is none or
  // SDL2_ttf does not start.
  static std::unique_ptr<SdlTextCache> Open(std::string_view fontDirs = MORVANE_FONT_DIRS);
  ~SdlTextCache() override;
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  const std::string& fontPath() const { return fontPath_; }

  // Lines of `text` at `fontSize` canvas units, none wider than `wrapWidth` unless a single word is
  // (no wrapping when `wrapWidth` <= 0). Newlines always break.
  const Layout& Lay(std::string_view text, int fontSize, float wrapWidth);
  Vector2 Measure(std::string_view text, int fontSize, float wrapWidth) override;
  // Width in canvas units of one line of text.
  float Width(std::string_view text, int fontSize);

  // The picture of one line at `pixelSize` pixels.
  LinePicture Picture(SDL_Renderer* renderer, std::string_view line, int pixelSize);
  // Frees the pictures not drawn for a while and forgets old layouts; call once per frame.
  void EndFrame();
  // Frees every picture (the renderer is going away).
  void ReleasePictures();

 private:
  SdlTextCache(std::string fontPath, bool ownsTtf) : fontPath_(std::move(fontPath)), ownsTtf_(ownsTtf) {}
  TTF_Font* Font(int pixelSize);

  struct CachedPicture {
    LinePicture picture;
    long long lastUsed = 0;
  };

  std::string fontPath_;
  bool ownsTtf_;
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, Layout> layouts_;
  std::unordered_map<std::string, CachedPicture> pictures_;
  long long frame_ = 0;
};
