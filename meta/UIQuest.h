// One row of the quest list: the quest's text, its prize with the prize's picture, and the completed mark;
// a completed row moves to the end of the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Text.h"  // before any record header: both name a `Text`

class Image;

class UIQuest : public Component {
 public:
  COMPONENT_CLONE(UIQuest)

  Ref<Image> prizeIcon;
  Ref<Text> prize;
  Ref<Text> description;
  Ref<GameObject> done;

  void SetUp(const std::string& descriptionText, std::int32_t prizeValue, std::shared_ptr<Sprite> icon, bool isDone);
  void Done();

  void RemapReferences(const ObjectRemap& remap) override;
};
