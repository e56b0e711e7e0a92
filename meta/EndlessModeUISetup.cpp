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
  languageListener_ = LocalizationManager::LanguageChange.Add([this] { SetRecord(); });
  SetRecord();
}

void EndlessModeUISetup::OnDestroy() {
  if (languageListener_) LocalizationManager::LanguageChange.Remove(languageListener_);
  languageListener_ = 0;
}

void EndlessModeUISetup::SetRecord() {
  if (recordText) recordText->SetData(LocalizationArgs{VariableTranslator::Term2String(SaveManager::Record())});
}
