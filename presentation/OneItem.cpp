/*
 * Reaches the price text through the Price object, and remaps the panel's four references.
 */
#include "presentation/OneItem.h"

#include <string>

#include "platform/engine/GameObject.h"

::Text* OneItem::PriceText() const {
  if (!Price) return nullptr;
  return Price->GetComponentInChildren<::Text>(true);
}

void OneItem::ShowPrice(long long value) const {
  if (!Price) return;
  // A Price object without a text is still switched on.
  Price->SetActive(true);
  if (::Text* text = PriceText()) text->text = std::to_string(value);
}

void OneItem::RemapReferences(const ObjectRemap& remap) {
  remap.Map(Icon);
  remap.Map(Name);
  remap.Map(Price);
  remap.Map(Background);
}
