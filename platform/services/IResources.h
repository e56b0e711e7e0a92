// Text and pictures packaged with the application, found by path under the content folder without an
// extension, as Unity's Resources.Load does: "RU/letter" is content/RU/letter.json (or .txt), "Items/x" a
// picture content/Items/x.png. A missing resource is none; paths never reach outside the content folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Texture.h"

class IResources {
 public:
  virtual ~IResources() = default;

  // The text resource (".json" first, then ".txt"), a leading UTF-8 byte-order mark dropped.
  virtual std::optional<std::string> LoadText(std::string_view path) const = 0;
  // The picture resource (".png"), named after its file; loaded once and shared afterwards.
  virtual std::shared_ptr<const Texture> LoadTexture(std::string_view path) const = 0;
  // Every picture directly inside the folder, in order of name.
  virtual std::vector<std::shared_ptr<const Texture>> LoadAllTextures(std::string_view folder) const = 0;

  // A resource path is relative and "/"-separated, with no empty, "." or ".." part, no backslash and no
  // control character. Anything else is refused before the file system is asked.
  static bool IsValidPath(std::string_view path);
};
