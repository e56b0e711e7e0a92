// The game scene's background: every location picture cached once at start, and a cross-fade to the
// picture of the player's location whenever it changes (the default picture for a location without one).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Text.h"  // before any record header: both name a `Text`

class Image;

class BGSwitch : public Component {
 public:
  COMPONENT_CLONE(BGSwitch)

  static inline const std::string DEFAULT_BACKGROUND = "92c13014-4cbe-4802-9466-c91522ac966c";

  Ref<Image> BG;
  Ref<Image> fade;  // white and fully transparent while idle
  float fadeTime = 0.5f;
  Ref<Text> fadeTimeText;

  // Every background by resource name, which is the location's name code.
  static inline std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cachedLocations;
  static inline bool allCached = false;

  std::optional<std::string> current;

  static void CacheAll();
  void ChangeBackground(const std::string& locationNameCode, bool skipAnimation);
  void SetBackground(std::shared_ptr<Sprite> bg, bool skipAnimation);
  // Bound to a tuning control.
  void ChangeFade(float value);

  // Back to the starting values, for tests and a new run.
  static void ResetCache();

  void RemapReferences(const ObjectRemap& remap) override;
};
