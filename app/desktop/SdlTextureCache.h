// Pictures for the window: the PNG bytes of each Texture decoded once by SDL2_image into a texture
// of the renderer, kept while the game holds the Texture and it is drawn now and then.
#pragma once

#include <SDL.h>

#include <memory>
#include <unordered_map>

#include "platform/graphics/Texture.h"

class SdlTextureCache {
 public:
  explicit SdlTextureCache(SDL_Renderer* renderer);
  ~SdlTextureCache();
  SdlTextureCache(const SdlTextureCache&) = delete;
  SdlTextureCache& operator=(const SdlTextureCache&) = delete;

  // The texture of `texture`, or none when its bytes do not decode (warned about once).
  SDL_Texture* Get(const std::shared_ptr<const Texture>& texture);
  // Frees the textures whose Texture is gone or that were not drawn for a while; once per frame.
  void EndFrame();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Texture> source;
    SDL_Texture* texture = nullptr;
    long long lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  std::unordered_map<const Texture*, Entry> entries_;
  long long frame_ = 0;
};
