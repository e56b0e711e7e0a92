/*
 * Holds texts and pictures in two maps keyed by resource path, both guarded by one mutex. Each
 * load first passes its path through Refuse, so a malformed path logs a warning and finds nothing,
 * while a well-formed but unknown one finds nothing silently.
 */
#include "platform/services/MemoryResources.h"

#include <fmt/format.h>

#include "platform/log/Log.h"

namespace {

// True means the path was turned down and the caller must return its empty result.
bool Refuse(std::string_view path) {
  if (IResources::IsValidPath(path)) return false;
  Log::Warning(fmt::format("Resource path refused: {}", path));
  return true;
}

}  // namespace

void MemoryResources::AddText(std::string path, std::string text) {
  std::lock_guard lock(mutex_);
  texts_.insert_or_assign(std::move(path), std::move(text));
}

void MemoryResources::AddTexture(std::string path, Texture texture) {
  if (texture.name.empty()) {
    const size_t slash = path.rfind('/');
    texture.name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  std::lock_guard lock(mutex_);
  // Replacing a picture swaps only the map's pointer; whoever loaded the old one keeps it.
  textures_.insert_or_assign(std::move(path), std::make_shared<const Texture>(std::move(texture)));
}

std::optional<std::string> MemoryResources::LoadText(std::string_view path) const {
  if (Refuse(path)) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto it = texts_.find(path);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const Texture> MemoryResources::LoadTexture(std::string_view path) const {
  if (Refuse(path)) return nullptr;
  std::lock_guard lock(mutex_);
  const auto it = textures_.find(path);
  return it == textures_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const Texture>> MemoryResources::LoadAllTextures(std::string_view folder) const {
  std::vector<std::shared_ptr<const Texture>> textures;
  if (Refuse(folder)) return textures;
  // The slash keeps "Items" from matching "Items2/x".
  const std::string prefix = fmt::format("{}/", folder);
  std::lock_guard lock(mutex_);
  // The map is ordered by path, so pictures of one folder come out in order of name.
  for (auto it = textures_.lower_bound(prefix); it != textures_.end() && it->first.starts_with(prefix); ++it) {
    // A further slash means a subfolder: "Items/x" is taken, "Items/sub/y" is not.
    if (it->first.find('/', prefix.size()) == std::string::npos) textures.push_back(it->second);
  }
  return textures;
}
