// The loading scene's filler of the background cache, so the switch to the game scene can wait for it;
// also makes a picture from a background file downloaded into the persistent folder "/backgrounds/".
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/graphics/Texture.h"

class BackgroundsDownloader : public Component {
 public:
  COMPONENT_CLONE(BackgroundsDownloader)

  static inline const std::string bgPath = "/backgrounds/";

  // The picture of "{persistent}/backgrounds/{nameCode}.png", the whole image; none when the file is
  // missing, is not a PNG, or the name code is not a plain name.
  static std::shared_ptr<Sprite> LoadBackground(const std::string& nameCode);

 protected:
  void Awake() override;
};
