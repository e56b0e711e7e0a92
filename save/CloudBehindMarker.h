// The player's sign that the cloud copy of his game is behind the one on the device: shown from a cloud
// write that failed until one lands again (and from the start of a run that inherits such a write).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"

class CloudBehindMarker : public Component {
 public:
  // Copies share no subscription: each subscribes as it is enabled.
  std::unique_ptr<Component> Clone() const override {
    auto copy = std::make_unique<CloudBehindMarker>();
    copy->marker = marker;
    return copy;
  }
  void RemapReferences(const ObjectRemap& remap) override { remap.Map(marker); }

  GameObject* marker = nullptr;  // set by the scene

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(bool behind);
  Subscription changed_;
};
