// The picture-and-name panel of an item: a shop or inventory slot, the single-item view, and the quest
// reward card of the letter screen. The panel only holds its parts; its owner fills them.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class OneItem : public Component {
 public:
  COMPONENT_CLONE(OneItem)

  Ref<Image> Icon;
  Ref<::Text> Name;       // the item's name in a slot, its description in the single-item view
  Ref<GameObject> Price;  // holds the text that shows the price
  Ref<Image> Background;  // the frame (inventory: legal or illegal)

  // The first text under `Price`; none when the panel has no price.
  ::Text* PriceText() const;
  // Shows `Price` with `value` in decimal.
  void ShowPrice(long long value) const;

  void RemapReferences(const ObjectRemap& remap) override;
};
