/*
 * Get decodes a picture on first request, then hands back the cached texture, stamping its entry
 * with the current frame. EndFrame advances that frame number and periodically destroys entries
 * that have expired or gone undrawn. The cache owns its textures, so it must be destroyed before
 * the renderer.
 */
#include "app/desktop/SdlTextureCache.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include "platform/log/Log.h"

namespace {
// A picture not drawn for this many frames is decoded again when it comes back.
constexpr long long kUnusedFrames = 600;
}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlTextureCache::~SdlTextureCache() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
}

SDL_Texture* SdlTextureCache::Get(const std::shared_ptr<const Texture>& texture) {
  if (!texture) return nullptr;
  auto it = entries_.find(texture.get());
  // The same address may belong to a new Texture once the old one is gone.
  if (it != entries_.end() && it->second.source.lock() != texture) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    Entry entry;
    entry.source = texture;
    if (!texture->png.empty()) {
      SDL_RWops* bytes = SDL_RWFromConstMem(texture->png.data(), static_cast<int>(texture->png.size()));
      // The final 1 makes SDL_image close the stream, even on failure.
      entry.texture = bytes ? IMG_LoadTexture_RW(renderer_, bytes, 1) : nullptr;
    }
    if (entry.texture) {
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    } else {
      Log::Warning(fmt::format("The picture \"{}\" cannot be shown: {}", texture->name, IMG_GetError()));
    }
    // Failures are stored too, without a texture, so later frames neither decode nor warn again.
    it = entries_.emplace(texture.get(), std::move(entry)).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture;
}

void SdlTextureCache::EndFrame() {
  ++frame_;
  // Sweeping every 60th frame keeps this cheap: a picture last drawn at frame 100 survives frame
  // 660 and goes at 720.
  if (frame_ % 60 != 0) return;
  std::erase_if(entries_, [&](auto& item) {
    const Entry& entry = item.second;
    if (!entry.source.expired() && entry.lastUsed + kUnusedFrames >= frame_) return false;
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    return true;
  });
}
