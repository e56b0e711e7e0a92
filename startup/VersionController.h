// The version label: the localized "game_version", the application's version and, in a debug build, the
// signed-in user's id; refilled on every language change, and copied to the clipboard on request.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"  // before any record header: both name a `Text`

class VersionController : public Component {
 public:
  COMPONENT_CLONE(VersionController)

  Ref<Text> versionText;  // set in the scene

  void UpdateText();
  // Bound to a button: the label (with the user id in a release build) to the clipboard.
  void Copy();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Subscription languageSubscription_;
};
