// The language switcher of the settings: two arrows step through the offered languages (wrapping at
// both ends) and the name of the chosen one is shown at once; input is blocked until its pack is ready.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

class LanguageSelect : public Component {
 public:
  COMPONENT_CLONE(LanguageSelect)

  std::vector<std::string> languages;  // codes in display order
  Ref<Text> lang;                      // shows the language's own name
  Ref<GameObject> inputBlock;          // shown while a switch is running
  std::int32_t index = 0;
  std::map<std::string, std::string> langs = {{"ru", "Русский"}, {"en", "English"}};

  void Next();
  void Prev();

  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(lang);
    remap.Map(inputBlock);
  }

 protected:
  void OnEnable() override;

 private:
  void Step(int direction);
  void ShowCurrent();
};
