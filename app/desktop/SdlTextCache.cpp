/*
 * Finds a font, then measures, breaks and renders text with SDL_ttf, keeping the results. Fonts
 * are kept by pixel size, layouts by size, wrap width and text, and line pictures by pixel size
 * and text. Lay serves measuring and placing, Picture supplies the textures, and EndFrame moves
 * the frame count on which their eviction depends. The textures belong to the renderer given to
 * Picture, so ReleasePictures has to run before that renderer goes.
 */
#include "app/desktop/SdlTextCache.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log/Log.h"

namespace {

constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 512;
// Pictures not drawn for this many frames are freed; layouts are forgotten past this count.
constexpr long long kPictureFrames = 120;
constexpr size_t kMaxLayouts = 8192;
const char* const kFontFiles[] = {"DejaVuSans.ttf", "DejaVuSansCondensed.ttf"};

}  // namespace

// Tries the colon-separated directories in order and takes the first font file found. For "a:b"
// the start moves from 0 to 2 to 4, past the end, which stops the loop; empty entries are skipped.
std::unique_ptr<SdlTextCache> SdlTextCache::Open(std::string_view fontDirs) {
  std::string found;
  for (size_t start = 0; start <= fontDirs.size() && found.empty();) {
    const size_t colon = std::min(fontDirs.find(':', start), fontDirs.size());
    const std::filesystem::path dir(std::string(fontDirs.substr(start, colon - start)));
    for (const char* file : kFontFiles) {
      std::error_code error;
      if (!dir.empty() && std::filesystem::is_regular_file(dir / file, error)) {
        found = (dir / file).string();
        break;
      }
    }
    start = colon + 1;
  }
  if (found.empty()) {
    Log::Warning(fmt::format("No font found in \"{}\"", fontDirs));
    return nullptr;
  }
  if (TTF_Init() != 0) {
    Log::Warning(fmt::format("The font library does not start: {}", TTF_GetError()));
    return nullptr;
  }
  std::unique_ptr<SdlTextCache> cache(new SdlTextCache(found, true));
  // Opening one size at once shows whether the file is usable before the cache is handed out.
  if (!cache->Font(16)) return nullptr;
  return cache;
}

// Fonts must be closed before TTF_Quit, which ends the library they belong to.
SdlTextCache::~SdlTextCache() {
  ReleasePictures();
  for (auto& [size, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  fonts_.clear();
  if (ownsTtf_) TTF_Quit();
}

TTF_Font* SdlTextCache::Font(int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (!font) Log::Warning(fmt::format("The font \"{}\" does not open: {}", fontPath_, TTF_GetError()));
  // A failure is stored as null too, so a size that does not open is warned about once and not
  // tried again.
  fonts_[pixelSize] = font;
  return font;
}

float SdlTextCache::Width(std::string_view text, int fontSize) {
  if (text.empty()) return 0;
  TTF_Font* font = Font(fontSize);
  if (!font) return 0;
  // SDL_ttf wants a string ending in zero, which a view into a longer text does not have.
  const std::string copy(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0) return 0;
  // The font opens at the nearest whole size within the limits; scale back to the asked size.
  const int used = std::clamp(fontSize, kMinPixelSize, kMaxPixelSize);
  // Size 1024 is measured at 512, so a width of 300 is returned as 600.
  return static_cast<float>(w) * static_cast<float>(fontSize) / static_cast<float>(used);
}

// The returned reference points into layouts_, which EndFrame may clear, so it should not be kept
// beyond the frame.
const SdlTextCache::Layout& SdlTextCache::Lay(std::string_view text, int fontSize, float wrapWidth) {
  // Rounding to hundredths lets widths such as 100.001 and 100.004 share an entry; zero and
  // negative widths both mean no wrapping.
  const float wrapKey = wrapWidth > 0 ? std::round(wrapWidth * 100) / 100 : 0;
  std::string key = fmt::format("{}|{}|", fontSize, wrapKey);
  key.append(text);
  if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;

  Layout layout;
  if (TTF_Font* font = Font(fontSize)) {
    const int used = std::clamp(fontSize, kMinPixelSize, kMaxPixelSize);
    layout.lineHeight =
        static_cast<float>(TTF_FontLineSkip(font)) * static_cast<float>(fontSize) / static_cast<float>(used);
  }
  layout.lines = BreakLines(text, wrapWidth, [&](std::string_view line) { return Width(line, fontSize); });
  for (const Line& line : layout.lines) layout.size.x = std::max(layout.size.x, line.width);
  layout.size.y = text.empty() ? 0 : static_cast<float>(layout.lines.size()) * layout.lineHeight;
  return layouts_.emplace(std::move(key), std::move(layout)).first->second;
}

Vector2 SdlTextCache::Measure(std::string_view text, int fontSize, float wrapWidth) {
  if (text.empty() || fontSize <= 0) return {0, 0};
  return Lay(text, fontSize, wrapWidth).size;
}

// Returns the line as white letters, to be tinted by the caller. The key does not name the
// renderer, so pictures must be released before another one is used. A failed rendering is kept as
// an entry without a texture, which callers have to check for.
SdlTextCache::LinePicture SdlTextCache::Picture(SDL_Renderer* renderer, std::string_view line, int pixelSize) {
  std::string shown(line);
  // Tabs and carriage returns have no useful glyph, so they become a space and nothing.
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  std::erase(shown, '\r');
  if (shown.empty()) return {};
  std::string key = fmt::format("{}|", pixelSize);
  key.append(shown);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    CachedPicture cached;
    if (TTF_Font* font = Font(pixelSize)) {
      if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, shown.c_str(), SDL_Color{255, 255, 255, 255})) {
        cached.picture.texture = SDL_CreateTextureFromSurface(renderer, surface);
        cached.picture.width = surface->w;
        cached.picture.height = surface->h;
        SDL_FreeSurface(surface);
        if (cached.picture.texture) SDL_SetTextureBlendMode(cached.picture.texture, SDL_BLENDMODE_BLEND);
      }
    }
    it = pictures_.emplace(std::move(key), cached).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture;
}

// Looks for old pictures every 60 frames: one last used in frame 10 survives the check at 120, as
// 10 + 120 is not yet past, and goes at 180. Layouts carry no age, so they are all dropped
// together when there are too many.
void SdlTextCache::EndFrame() {
  ++frame_;
  if (frame_ % 60 == 0) {
    std::erase_if(pictures_, [&](auto& entry) {
      if (entry.second.lastUsed + kPictureFrames >= frame_) return false;
      if (entry.second.picture.texture) SDL_DestroyTexture(entry.second.picture.texture);
      return true;
    });
  }
  if (layouts_.size() > kMaxLayouts) layouts_.clear();
}

// Leaves fonts and layouts alone, since they do not depend on a renderer and can serve the next
// one.
void SdlTextCache::ReleasePictures() {
  for (auto& [key, cached] : pictures_) {
    if (cached.picture.texture) SDL_DestroyTexture(cached.picture.texture);
  }
  pictures_.clear();
}
