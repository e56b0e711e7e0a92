// Shows which skill a skill row of the results is about. The results window writes the skill's
// localized name into the row and nothing else, so the name is matched back to its skill here, and
// that skill's picture goes on `target`. While the text names no skill, a `badge` target is hidden and
// any other one shows `otherwise`.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class SkillPicture : public Component {
 public:
  Ref<Text> value;
  Ref<Image> target;
  bool badge = false;
  std::shared_ptr<Sprite> otherwise;

  SkillPicture();

 protected:
  void LateUpdate() override;

 private:
  static constexpr std::array<const char*, 3> kSkills = {"strength", "vitality", "agility"};
  std::array<std::shared_ptr<Sprite>, 3> pictures_;
  std::string shown_;
};
