#include "turn/HistoryController.h"

#include "platform/ui/ContentSizeFitter.h"
#include "startup/LocalizationManager.h"
#include "turn/StoryHistory.h"

void HistoryController::Refresh() {
  if (text) text->text = StoryHistory::Text();
  // The list's height follows its text once laid out: the end is shown after that.
  scrollToEnd_ = true;
}

void HistoryController::OnEnable() {
  Refresh();
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { Refresh(); });
}

void HistoryController::LateUpdate() {
  if (!scrollToEnd_ || !scroll || !scroll->content) return;
  scrollToEnd_ = false;
  LayoutRebuilder::ForceRebuildLayoutImmediate(scroll->content.get());
  scroll->SetVerticalNormalizedPosition(0);
}
