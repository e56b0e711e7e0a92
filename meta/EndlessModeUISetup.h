// Decorates the screen for an endless game and shows its record.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/ui/UiEvent.h"

class LocalizationText;

class EndlessModeUISetup : public Component {
 public:
  COMPONENT_CLONE(EndlessModeUISetup)

  UiEvent<> onEndlessMode;  // wired in the scene
  LocalizationText* recordText = nullptr;

  void SetRecord();

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(recordText); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Subscription languageChange_;
};
