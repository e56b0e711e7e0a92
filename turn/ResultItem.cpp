/*
 * Fills a results row and drives its entry and exit. SetUp switches the row on and writes its
 * content, Show plays the entry and reveals the first child, and Hide only plays the exit: the row
 * stays active until Disactivate.
 */
#include "turn/ResultItem.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/engine/GameObject.h"

namespace {

void Play(const GameObject* row, std::string_view state) {
  if (auto* animator = row->GetComponent<Animator>()) animator->Play(state);
}

void SetContentActive(const GameObject* row, bool active) {
  if (row->childCount() > 0) row->GetChild(0)->SetActive(active);
}

}  // namespace

void ResultItem::SetUp(const std::string& text, std::shared_ptr<Sprite> sprite, std::shared_ptr<Sprite> extra,
                       const std::string& extraLine) {
  gameObject()->SetActive(true);
  if (value) value->text = text;
  if (sprite && icon) icon->sprite = std::move(sprite);
  if (extraImage) {
    // This test must come before the move below, which leaves extra empty.
    extraImage->gameObject()->SetActive(extra != nullptr);
    extraImage->sprite = std::move(extra);
  }
  if (extraText) extraText->text = extraLine;
}

// Needs an active row, so SetUp comes first.
void ResultItem::Show() {
  Play(gameObject(), AnimatorState::ENABLE);
  SetContentActive(gameObject(), true);
}

void ResultItem::Hide() { Play(gameObject(), AnimatorState::DISABLE); }

void ResultItem::Disactivate() {
  SetContentActive(gameObject(), false);
  gameObject()->SetActive(false);
}

void ResultItem::RemapReferences(const ObjectRemap& remap) {
  remap.Map(value);
  remap.Map(icon);
  remap.Map(extraImage);
  remap.Map(extraText);
}
