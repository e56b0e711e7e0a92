#include "meta/EndlessModeUISetup.h"

#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"
#include "story/state/DataManager.h"
#include "turn/VariableTranslator.h"

void EndlessModeUISetup::Start() {
  if (!DataManager::IsEndless()) return;
  onEndlessMode.Raise();
  if (SaveManager::Record() <= 0 || !recordText) return;
  recordText->gameObject()->SetActive(true);
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { SetRecord(); });
  SetRecord();
}

void EndlessModeUISetup::OnDestroy() { languageChange_.Reset(); }

void EndlessModeUISetup::SetRecord() {
  if (recordText) recordText->SetData(LocalizationArgs{VariableTranslator::Term2String(SaveManager::Record())});
}
