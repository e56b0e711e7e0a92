/*
 * Fills one quest row, leaving out any widget that is not assigned, and marks it complete on
 * request.
 */
#include "meta/UIQuest.h"

#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void UIQuest::SetUp(const std::string& descriptionText, std::int32_t prizeValue, std::shared_ptr<Sprite> icon,
                    bool isDone) {
  if (description) description->text = descriptionText;
  if (prize) prize->text = std::to_string(prizeValue);
  if (prizeIcon) prizeIcon->sprite = std::move(icon);
  if (isDone) Done();
}

void UIQuest::Done() {
  if (done) done->SetActive(true);
  // Becomes the last of its siblings, so of several completed rows the one marked latest ends up
  // last.
  gameObject()->SetAsLastSibling();
}

void UIQuest::RemapReferences(const ObjectRemap& remap) {
  remap.Map(prizeIcon);
  remap.Map(prize);
  remap.Map(description);
  remap.Map(done);
}
