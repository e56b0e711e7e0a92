#include "presentation/FolderSwitch.h"

#include "platform/ui/ScrollRect.h"

namespace {
// More items than this overflow the left folder's list, which then scrolls between lines.
constexpr size_t kItemsWithoutLines = 6;
}  // namespace

void FolderSwitch::RemapReferences(const ObjectRemap& remap) {
  remap.Map(leftTab);
  remap.Map(rightTab);
  remap.Map(leftContent);
  remap.Map(rightContent);
  for (auto& line : lines) remap.Map(line);
}

void FolderSwitch::Activate(bool isRight) {
  if (leftTab) leftTab->interactable = isRight;
  if (rightTab) rightTab->interactable = !isRight;
  if (leftContent) leftContent->SetActive(!isRight);
  if (rightContent) rightContent->SetActive(isRight);

  if (auto* image = GetComponent<Image>()) image->sprite = isRight ? right : left;

  if (isRight) {
    for (auto& line : lines) {
      if (line) line->SetActive(false);
    }
  } else if (leftContent && leftContent->GetComponent<ScrollRect>() && inventoryCount &&
             inventoryCount() > kItemsWithoutLines) {
    for (auto& line : lines) {
      if (line) line->SetActive(true);
    }
  }
}
