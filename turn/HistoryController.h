// The history window: the story so far of the sentence, a text in a list that scrolls, opened at its
// newest entry and told again in the game's language whenever it opens or the language changes.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

class HistoryController : public Component {
 public:
  COMPONENT_CLONE(HistoryController)

  Ref<Text> text;
  Ref<ScrollRect> scroll;

  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  // Fills the text from the save and shows its end.
  void Refresh();

  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(text);
    remap.Map(scroll);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override { languageChange_.Reset(); }
  void LateUpdate() override;

 private:
  Subscription languageChange_;
  bool scrollToEnd_ = false;
};
