// Resources held in memory: the test double. Tests add texts and pictures by resource path (no
// extension); lookups follow the same path rules as the real content folder.
#pragma once

#include <map>
#include <mutex>

#include "platform/services/IResources.h"

class MemoryResources : public IResources {
 public:
  void AddText(std::string path, std::string text);
  // The picture is named after the last part of the path unless it already has a name.
  void AddTexture(std::string path, Texture texture);

  std::optional<std::string> LoadText(std::string_view path) const override;
  std::shared_ptr<const Texture> LoadTexture(std::string_view path) const override;
  std::vector<std::shared_ptr<const Texture>> LoadAllTextures(std::string_view folder) const override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
};
