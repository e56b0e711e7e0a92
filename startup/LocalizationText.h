// Shows one localization key in a text widget and follows language switches while enabled; the
// scene may ask for the text in upper or lower case, mapped by the device's culture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"
#include "startup/LocalizationManager.h"

class LocalizationText : public Component {
 public:
  COMPONENT_CLONE(LocalizationText)

  std::string key;
  bool ToUpper = false;  // wins over ToLower
  bool ToLower = false;
  Ref<Text> text;  // the widget on the same object when not set
  std::optional<LocalizationArgs> args;

  void SetTranslationKey(std::string newKey, std::optional<LocalizationArgs> newArgs);
  void SetTranslationKey(std::string newKey);
  void SetData(std::optional<LocalizationArgs> newArgs);
  void Translate();

  // Case mapping of UTF-8 text for a culture ("ru-RU", "tr-TR", "" for the invariant one): Latin,
  // Greek and Cyrillic letters; Turkish and Azeri dotted and dotless i. Other characters stay.
  static std::string UpperCase(std::string_view utf8, std::string_view culture);
  static std::string LowerCase(std::string_view utf8, std::string_view culture);

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(text); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // What the last translation showed when it was a lasting one, with what it was made from.
  struct Shown {
    std::string key;
    std::optional<LocalizationArgs> args;
    bool upper = false;
    bool lower = false;
    std::string culture;
    std::uint64_t version = 0;
    const Text* widget = nullptr;
    std::string text;
  };
  // True when a translation now would show what the widget shows already.
  bool StillShown() const;

  Subscription languageChange_;
  std::optional<Shown> shown_;
};
