#include "presentation/FolderSwitch.h"

#include "platform/ui/ScrollRect.h"
#include "story/state/DataManager.h"

namespace {
// More items than this overflow the left folder's list, which then scrolls between lines.
constexpr size_t kItemsWithoutLines = 6;

size_t InventorySize() {
  const auto& inventory = DataManager::state().inventory;
  return inventory ? inventory->size() : 0;
}

void SetAll(const std::vector<Ref<GameObject>>& objects, bool active) {
  for (const auto& object : objects) {
    if (object) object->SetActive(active);
  }
}
}  // namespace

void FolderSwitch::RemapReferences(const ObjectRemap& remap) {
  remap.Map(leftTab);
  remap.Map(rightTab);
  remap.Map(leftContent);
  remap.Map(rightContent);
  for (auto& line : lines) remap.Map(line);
}

void FolderSwitch::Activate(bool isRight) {
  // The open tab's button is the one that cannot be pressed.
  if (leftTab) leftTab->interactable = isRight;
  if (rightTab) rightTab->interactable = !isRight;
  if (leftContent) leftContent->SetActive(!isRight);
  if (rightContent) rightContent->SetActive(isRight);

  if (auto* image = GetComponent<Image>()) image->sprite = isRight ? right : left;

  if (isRight) {
    SetAll(lines, false);
  } else if (leftContent && leftContent->GetComponent<ScrollRect>() && InventorySize() > kItemsWithoutLines) {
    SetAll(lines, true);
  }
}
