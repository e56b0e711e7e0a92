// Keeps the reading of a widget (the words around its figure, "Money {0}", or the words a symbol
// stands for) in the game's language: the localization of one key, taken again at every language
// switch while the widget is enabled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/ui/Reading.h"

class LocalizationReading : public Component {
 public:
  COMPONENT_CLONE(LocalizationReading)

  std::string key;
  Ref<Reading> reading;  // the reading on the same object when not set
  bool asWords = false;  // the localization is what the widget reads as, in place of its text

  void Translate();
  // The localization of `key` as a reading's format, its "{0}" kept for the figure.
  static std::string Format(std::string_view key);

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(reading); }

 protected:
  void OnEnable() override;
  void OnDisable() override { languageChange_.Reset(); }

 private:
  static std::string Format(std::string_view key, bool& lasting);

  // What the last lasting translation set, with what it was made from; an enabling that finds the
  // reading as it left it keeps it.
  struct Shown {
    std::string key;
    bool asWords = false;
    std::uint64_t version = 0;
    const Reading* widget = nullptr;
    std::string text;
  };
  bool StillShown() const;

  Subscription languageChange_;
  std::optional<Shown> shown_;
};
