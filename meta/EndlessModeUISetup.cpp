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
  // The record goes in before the text is switched on, which translates it: never "Record: " alone.
  SetRecord();
  recordText->gameObject()->SetActive(true);
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { SetRecord(); });
}

void EndlessModeUISetup::OnDestroy() { languageChange_.Reset(); }

void EndlessModeUISetup::SetRecord() {
  if (recordText) recordText->SetData(LocalizationArgs{VariableTranslator::Term2String(SaveManager::Record())});
}
