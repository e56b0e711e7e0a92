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
#include "platform/engine/Run.h"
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
  using Cache = std::map<std::string, std::shared_ptr<Sprite>, std::less<>>;
  static Cache& cachedLocations() { return Part().cachedLocations; }
  static bool& allCached() { return Part().allCached; }

  std::optional<std::string> current;

  static void CacheAll();
  void ChangeBackground(const std::string& locationNameCode, bool skipAnimation);
  void SetBackground(std::shared_ptr<Sprite> bg, bool skipAnimation);
  // Bound to a tuning control.
  void ChangeFade(float value);

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  // The backgrounds of the run.
  struct RunPart {
    Cache cachedLocations;
    bool allCached = false;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
