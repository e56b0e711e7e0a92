// One row of the results page: a value text with its icon, and on some rows an extra picture and
// text. The row comes in and goes out by its own animation; its first child holds what is visible,
// so a row can stay in the layout while its content is hidden.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ResultItem : public Component {
 public:
  COMPONENT_CLONE(ResultItem)

  Ref<Text> value;
  Ref<Image> icon;
  Ref<Image> extraImage;  // may be absent
  Ref<Text> extraText;    // may be absent

  // Switches the row on and fills it. Without a sprite the icon stays as it was; the extra picture is
  // shown exactly when one is given.
  void SetUp(const std::string& text, std::shared_ptr<Sprite> sprite = nullptr, std::shared_ptr<Sprite> extra = nullptr,
             const std::string& extraLine = {});
  void Show();
  void Hide();
  // Switches the content off, then the row itself.
  void Disactivate();

  void RemapReferences(const ObjectRemap& remap) override;
};
