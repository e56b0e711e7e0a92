// The letter as a picture: its own camera draws the letter's off-screen canvas, the picture is written to
// the temporary cache folder as "letter.png", and the share sheet gets it with a line about the game and
// the link to its store page.
#pragma once

#include <string>

#include "platform/camera/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class LetterRenderController : public Component {
 public:
  COMPONENT_CLONE(LetterRenderController)

  static constexpr const char* PICTURE_FILE = "/letter.png";
  static constexpr const char* SHARE_TEXT_KEY = "share_text";

  Ref<Camera> cam;   // its object holds the picture's canvas
  Ref<::Text> name;  // the signature on the picture
  Ref<Image> bg;
  Ref<::Text> notice;  // tells the player where the picture went (a desktop has no share sheet)

  void Screenshot();
  // Where the last picture was written; empty before the first or when it could not be.
  const std::string& picturePath() const { return picturePath_; }

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  std::string picturePath_;
};
